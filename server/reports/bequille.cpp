/*
 * Composes a report line by line, then turns it into a rich document. The buffer exists from
 * InitBequille until TransferBequilleToRichMemo, which moves it out together with the title and
 * the kept blocks, so nothing passes to the next report. Both writing methods reach their line
 * through LineAt, which reports misuse and creates missing lines.
 */
#include "bequille.h"

#include <utility>

#include "ltrace_unit.h"

namespace {

bool Blank(char C) {
    return C == ' ' || C == '\t';
}

// Tab, started at the line's length then, widened to the blanks around that place in Text.
TRichTab Widened(TRichTab Tab, const std::string& Text) {
    // With "Code  " written, a tab started at 6 and " Total" added, First goes back to 4 and End
    // on to 7, so the tab covers all three blanks.
    while (Tab.First > 0 && Blank(Text[Tab.First - 1])) {
        --Tab.First;
    }
    while (Tab.End < Text.size() && Blank(Text[Tab.End])) {
        ++Tab.End;
    }
    return Tab;
}

} // namespace

// Clears the title and the kept blocks as well, so both must be given after this call.
void TBequille::InitBequille() {
    fLines.emplace();
    fTitle.clear();
    fKept.clear();
}

void TBequille::SetBequilleTitle(const std::string& Title) {
    fTitle = Title;
}

void TBequille::KeepTogether(int32_t FirstLine, int32_t LastLine, const std::string& Heading) {
    // A negative or reversed range is dropped without a message.
    if (FirstLine >= 0 && FirstLine <= LastLine) {
        fKept.push_back({static_cast<size_t>(FirstLine), static_cast<size_t>(LastLine), Heading});
    }
}

// The pointer leads into the vector: a later call that adds lines may move them, so use it at once
// and do not keep it.
TBequilleLine* TBequille::LineAt(int32_t LineNum, const char* Negative, const char* NotStarted) {
    if (LineNum < 0) {
        M.Error(Negative);
        return nullptr;
    }
    if (!fLines) {
        M.Error(NotStarted);
        return nullptr;
    }
    const auto line = static_cast<size_t>(LineNum);
    if (line >= fLines->size()) {
        fLines->resize(line + 1);
    }
    return &(*fLines)[line];
}

void TBequille::WriteInBequille(const std::string& TheText, bool Bold, bool Italic, bool Underlined,
                                TParaAlignment TheAlign, int32_t TheSize, int32_t LineNum) {
    TBequilleLine* target =
        LineAt(LineNum, "Scrivel4_Unit:TScrivel_Form.WriteInBequille:numero de ligne doit etre positif",
               "TScrivel_Form.WriteInBequille: InitBequille first");
    if (target == nullptr) {
        return;
    }
    target->Text += TheText;
    // Text has already grown, so resize gives the new parameters to the added bytes only; earlier
    // ones keep theirs. After "abc", adding "de" appends two entries. Chars must stay as long as
    // Text, since the transfer reads both by one index.
    target->Chars.resize(target->Text.size(), {FontName, TheSize, {Bold, Italic, Underlined}});
    // The last write to a line decides its alignment, even when its text is empty.
    target->Alignment = TheAlign;
}

void TBequille::TabInBequille(int32_t LineNum, double Position, TTabAlignment Alignment) {
    TBequilleLine* target = LineAt(LineNum, "TBequille.TabInBequille: numero de ligne doit etre positif",
                                   "TBequille.TabInBequille: InitBequille first");
    if (target != nullptr) {
        // The blanks that follow are not written yet, so the tab is widened only at the transfer,
        // when the line is complete.
        target->Tabs.push_back({target->Text.size(), target->Text.size(), Position, Alignment});
    }
}

void TBequille::TransferBequilleToRichMemo(TRichDocument& TheRichMemo) {
    TheRichMemo.Clear();
    const std::vector<TBequilleLine> lines = fLines ? std::move(*fLines) : std::vector<TBequilleLine>();
    fLines.reset();
    TheRichMemo.Title = std::exchange(fTitle, "");
    TheRichMemo.KeptBlocks = std::exchange(fKept, {});
    // The parameters go on from one line to the next: a break takes those of the last character
    // before it, an empty line's as well, and the document's default ones before the first.
    TFontParams current = TRichDocument::DefaultFont();
    for (const TBequilleLine& line : lines) {
        TRichParagraph& paragraph = TheRichMemo.Paragraphs.emplace_back();
        paragraph.Alignment = line.Alignment;
        for (const TRichTab& tab : line.Tabs) {
            paragraph.Tabs.push_back(Widened(tab, line.Text));
        }
        // Cuts the line where the parameters change: three bold bytes then two plain ones give the
        // runs 0 to 3 and 3 to 5, ends excluded.
        for (size_t from = 0; from < line.Text.size();) {
            size_t to = from + 1;
            while (to < line.Text.size() && line.Chars[to] == line.Chars[from]) {
                ++to;
            }
            paragraph.Runs.push_back({line.Text.substr(from, to - from), line.Chars[from]});
            from = to;
        }
        if (!paragraph.Runs.empty()) {
            current = paragraph.Runs.back().Font;
        }
        paragraph.BreakFont = current;
    }
}

const std::vector<TBequilleLine>& TBequille::Lines() const {
    // Static, so that the reference returned without a buffer stays valid.
    static const std::vector<TBequilleLine> none;
    return fLines ? *fLines : none;
}
