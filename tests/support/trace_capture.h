#pragma once
// A trace window for the life of a test, with what the operator would be shown recorded. The trace
// file is written into a temporary working folder.
#include <string>
#include <vector>

#include "ltrace_unit.h"
#include "support/scoped_work_dir.h"

class TTraceCapture {
public:
    TTraceCapture() {
        Trace_Form = &fForm;
        M.SetNotifier([this](const std::string& Kind, const std::string& Text) {
            if (Kind == "Error") {
                Errors.push_back(Text);
            }
        });
    }
    ~TTraceCapture() {
        Trace_Form = nullptr;
        M.SetNotifier(nullptr);
    }
    TTraceCapture(const TTraceCapture&) = delete;
    TTraceCapture& operator=(const TTraceCapture&) = delete;

    const TTrace_Form& Form() const { return fForm; }

    std::vector<std::string> Errors;

private:
    TScopedWorkDir fDir;
    TTrace_Form fForm;
};
