#include "bequille.h"

#include <utility>

#include "ltrace_unit.h"

void TBequille::InitBequille() {
    fLines.emplace();
    fTitle.clear();
}

void TBequille::SetBequilleTitle(const std::string& Title) {
    fTitle = Title;
}

void TBequille::WriteInBequille(const std::string& TheText, bool Bold, bool Italic, bool Underlined,
                                TParaAlignment TheAlign, int32_t TheSize, int32_t LineNum) {
    if (LineNum < 0) {
        M.Error("Scrivel4_Unit:TScrivel_Form.WriteInBequille:numero de ligne doit etre positif");
        return;
    }
    if (!fLines) {
        M.Error("TScrivel_Form.WriteInBequille: InitBequille first");
        return;
    }
    const auto line = static_cast<size_t>(LineNum);
    if (line >= fLines->size()) {
        fLines->resize(line + 1);
    }
    TBequilleLine& target = (*fLines)[line];
    target.Text += TheText;
    target.Chars.resize(target.Text.size(), {FontName, TheSize, {Bold, Italic, Underlined}});
    target.Alignment = TheAlign;
}

void TBequille::TransferBequilleToRichMemo(TRichDocument& TheRichMemo) {
    TheRichMemo.Clear();
    const std::vector<TBequilleLine> lines = fLines ? std::move(*fLines) : std::vector<TBequilleLine>();
    fLines.reset();
    TheRichMemo.Title = std::exchange(fTitle, "");
    for (const TBequilleLine& line : lines) {
        TheRichMemo.AddLine(line.Text);
    }
    TFontParams curParams = TheRichMemo.GetTextAttributes(0);
    int debutSimilaire = 0;
    int curPos = 0;
    // One attribute call per change of parameters and one alignment call per line: a run that
    // goes on across line breaks is formatted in one stroke.
    for (const TBequilleLine& line : lines) {
        TheRichMemo.SetParaAlignment(curPos, static_cast<int>(line.Text.size()), line.Alignment);
        for (const TFontParams& nextParams : line.Chars) {
            if (!CompareTFontParams(curParams, nextParams)) {
                TheRichMemo.SetTextAttributes(debutSimilaire, curPos - debutSimilaire, curParams);
                curParams = nextParams;
                debutSimilaire = curPos;
            }
            ++curPos;
        }
        ++curPos; // the line break
    }
    if (debutSimilaire != curPos) {
        TheRichMemo.SetTextAttributes(debutSimilaire, curPos - debutSimilaire, curParams);
    }
}

const std::vector<TBequilleLine>& TBequille::Lines() const {
    static const std::vector<TBequilleLine> none;
    return fLines ? *fLines : none;
}
