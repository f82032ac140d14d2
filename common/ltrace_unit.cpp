#include "ltrace_unit.h"

#include <iostream>

#include "lfile_lines.h"
#include "lutils_unit.h"

TTrace_Form* Trace_Form = nullptr;
TMessenger M;

namespace {
const char* const TraceFileName = "./trace.txt";
}

std::string MessageExcerpt(const std::string& Message) {
    if (Message.size() <= MaxQuotedBytes) {
        return Message;
    }
    size_t cut = MaxQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(Message[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return Message.substr(0, cut) + "... (" + std::to_string(Message.size()) + " octets)";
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

void TMessenger::Append(std::initializer_list<std::string> Lines) {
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
    if (fNotifier) {
        fNotifier(Kind, Text);
    } else {
        std::cerr << Kind << ": " << Text << std::endl;
    }
}

void TMessenger::MessLine(const std::string& Text) {
    Append({Text});
}

void TMessenger::WarningLine(const std::string& Text) {
    Append({"---Warning---", Text});
    Save();
}

void TMessenger::ErrorLine(const std::string& Text) {
    Append({"", "----------ERROR----------", Text});
    Save();
    Notify("Error", Text);
}

void TMessenger::ShowLine(const std::string& Text) {
    Append({"", "-----Show-----", Text});
    Save();
    Notify("Show", Text);
}

void TMessenger::SuiviLine(int Id, const std::string& Text) {
    if (!Trace_Form) {
        return;
    }
    if (Id < 1 || Id > TTrace_Form::LabelCount) {
        return;
    }
    std::string& label = Trace_Form->Labels[static_cast<size_t>(Id - 1)];
    // The client side reports the same queue length every tick: only a new text is worth a repaint.
    if (label != Text) {
        label = Text;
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
    if (Trace_Form) {
        WriteFileLines(TraceFileName, Trace_Form->Trace_Memo);
    }
}

void TMessenger::Refresh() {
    if (Trace_Form) {
        Trace_Form->Changed(TTrace_Form::TChange::Memo);
    }
}
