#pragma once
// Captures what the messenger reports during one test: a trace window of its own (the memo lines) and
// what reaches the operator (errors and notices). Warnings save ./trace.txt, so the capture also works
// in a temporary folder.
#include <string>
#include <vector>

#include "ltrace_unit.h"
#include "support/scoped_work_dir.h"

class TCapturedMessages {
public:
    TCapturedMessages() {
        Trace_Form = &fForm;
        M.SetNotifier([this](const std::string& Kind, const std::string& Text) {
            fShown.push_back(Kind + ":" + Text);
        });
    }
    ~TCapturedMessages() {
        Trace_Form = nullptr;
        M.SetNotifier(nullptr);
    }
    TCapturedMessages(const TCapturedMessages&) = delete;
    TCapturedMessages& operator=(const TCapturedMessages&) = delete;

    // The trace memo lines written so far.
    const std::vector<std::string>& Lines() const { return fForm.Trace_Memo; }
    // "Error:<text>" or "Show:<text>" for each report that reached the operator.
    const std::vector<std::string>& Shown() const { return fShown; }
    // The texts of the errors that reached the operator.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const std::string& shown : fShown) {
            if (shown.starts_with("Error:")) {
                errors.push_back(shown.substr(6));
            }
        }
        return errors;
    }
    // The texts of the warnings written to the trace.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> warnings;
        for (size_t line = 1; line < fForm.Trace_Memo.size(); ++line) {
            if (fForm.Trace_Memo[line - 1] == "---Warning---") {
                warnings.push_back(fForm.Trace_Memo[line]);
            }
        }
        return warnings;
    }
    const TTrace_Form& Form() const { return fForm; }
    TTrace_Form& Form() { return fForm; }
    void Clear() {
        fForm.Trace_Memo.clear();
        fShown.clear();
    }

private:
    TScopedWorkDir fDir;
    TTrace_Form fForm;
    std::vector<std::string> fShown;
};
