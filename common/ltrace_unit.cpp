/*
 * Turns each report into one printable line and hands it to the outputs in place: the memo, its
 * echo, the report stream and the notifier. The memo and the echo need Trace_Form, while the
 * stream and the notifier work without it. Warnings, errors and notices also ask for a save, which
 * reaches WriteTraceFile through fSave; plain messages and follow labels do not.
 */
#include "ltrace_unit.h"

#include <iostream>

#include "lfile_lines.h"
#include "lprintable_line.h"
#include "lutf8.h"
#include "lutils_unit.h"

TTrace_Form* Trace_Form = nullptr;
TMessenger M;

std::string MessageExcerpt(const std::string& Message) {
    if (Message.size() <= MaxQuotedBytes) {
        return Message;
    }
    // The size quoted is that of the whole message: 2500 bytes give at most the first 2000, then
    // "... (2500 octets)".
    return std::string(Utf8Prefix(Message, MaxQuotedBytes)) + "... (" + std::to_string(Message.size()) +
           " octets)";
}

void TTrace_Form::Button1Click() {
    Trace_Memo.clear();
    Changed(TChange::Memo);
}

void TTrace_Form::Changed(TChange What) const {
    if (OnChange) {
        OnChange(What);
    }
}

std::string TMessenger::JoinTexts(const std::vector<std::string>& Texts) {
    // The first text is kept even when empty, so {"", "a"} gives " a", while {"a", "", "b"} gives
    // "a b".
    std::string joined = Texts.empty() ? std::string() : Texts.front();
    for (size_t i = 1; i < Texts.size(); ++i) {
        if (!Texts[i].empty()) {
            joined += ' ';
            joined += Texts[i];
        }
    }
    return joined;
}

void TMessenger::SetNotifier(TNotifier Notifier) {
    fNotifier = std::move(Notifier);
}

void TMessenger::SetEcho(std::function<void(const std::string& Line)> Echo) {
    fEcho = std::move(Echo);
}

void TMessenger::SetReportStream(std::ostream* Stream) {
    fReportStream = Stream;
}

void TMessenger::SetTraceFile(std::string FileName) {
    fTraceFile = std::move(FileName);
}

void TMessenger::Append(std::initializer_list<std::string> Lines) {
    // Without the form the lines are dropped before the echo as well.
    if (!Trace_Form) {
        return;
    }
    if (fEcho) {
        for (const std::string& line : Lines) {
            fEcho(line);
        }
    }
    Trace_Form->Trace_Memo.insert(Trace_Form->Trace_Memo.end(), Lines);
    LimitTMemoSize(Trace_Form->Trace_Memo, TTrace_Form::MaxMemoLines);
    Trace_Form->Changed(TTrace_Form::TChange::Memo);
}

void TMessenger::Notify(const std::string& Kind, const std::string& Text) const {
    WriteReport(Kind, Text);
    if (fNotifier) {
        // The notifier gets the report in addition to the stream; standard error is used only when
        // neither is set, so that a stream writing there does not show it twice.
        fNotifier(Kind, Text);
    } else if (!fReportStream) {
        std::cerr << Kind << ": " << Text << std::endl;
    }
}

void TMessenger::WriteReport(const std::string& Kind, const std::string& Line) const {
    if (fReportStream) {
        *fReportStream << Kind << ": " << Line << std::endl;
    }
}

void TMessenger::MessLine(const std::string& Text) {
    Append({PrintableLine(Text)});
}

void TMessenger::WarningLine(const std::string& Text) {
    const std::string line = PrintableLine(Text);
    Append({"---Warning---", line});
    Save();
    // A warning goes to the stream directly rather than through Notify, so it never reaches the
    // notifier.
    WriteReport("Warning", line);
}

void TMessenger::ErrorLine(const std::string& Text) {
    const std::string line = PrintableLine(Text);
    Append({"", "----------ERROR----------", line});
    Save();
    Notify("Error", line);
}

void TMessenger::ShowLine(const std::string& Text) {
    const std::string line = PrintableLine(Text);
    Append({"", "-----Show-----", line});
    Save();
    Notify("Show", line);
}

void TMessenger::SuiviLine(int Id, const std::string& Text) {
    if (!Trace_Form) {
        return;
    }
    // Ids count from 1: 1 to 10 map to Labels[0] to Labels[9], and others are ignored.
    if (Id < 1 || Id > TTrace_Form::LabelCount) {
        return;
    }
    std::string& label = Trace_Form->Labels[static_cast<size_t>(Id - 1)];
    const std::string line = PrintableLine(Text);
    // The client side reports the same queue length every tick: only a new text is worth a repaint.
    if (label != line) {
        label = line;
        Trace_Form->Changed(TTrace_Form::TChange::Labels);
    }
}

void TMessenger::Save() {
    if (Trace_Form) {
        fSave.Request();
    }
}

void TMessenger::DeferSaves(bool Deferred) {
    fSave.SetDeferred(Deferred);
}

void TMessenger::WriteTraceFile() const {
    // The form is tested again here because a deferred save runs later than the Save that asked
    // for it.
    if (Trace_Form && !fTraceFile.empty()) {
        WriteFileLines(fTraceFile, Trace_Form->Trace_Memo);
    }
}

void TMessenger::Refresh() {
    if (Trace_Form) {
        Trace_Form->Changed(TTrace_Form::TChange::Memo);
    }
}
