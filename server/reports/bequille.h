#pragma once
// The bequille: the line buffer the printable reports are composed in. A report writes pieces of
// text at explicit line numbers, in any order, each piece with its own style and size, and every
// line with its own alignment; the finished buffer is then transferred into a rich-text document
// in runs of equal font parameters. One buffer serves every report, one report at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rich_document.h"

struct TBequilleLine {
    std::string Text;
    // One entry per byte of Text: the font parameters it was written with.
    std::vector<TFontParams> Chars;
    TParaAlignment Alignment = paLeft;
    // The columns, First and End both at the line's length when the column was started.
    std::vector<TRichTab> Tabs;
};

class TBequille {
public:
    // The face of every character written; reports choose size and style, never the face.
    static constexpr const char* FontName = "Times new roman";

    // Starts a new, empty buffer, whatever state the previous one was in.
    void InitBequille();
    // Appends TheText to line LineNum (creating the lines up to it) and gives the line TheAlign.
    // A negative line, or no buffer started, is reported and nothing is written.
    void WriteInBequille(const std::string& TheText, bool Bold, bool Italic, bool Underlined,
                         TParaAlignment TheAlign, int32_t TheSize, int32_t LineNum);
    // Starts a column on line LineNum (creating the lines up to it): on a page, the blanks around the
    // line's present end, those it ends with and those written next, are drawn as one tab to a stop
    // Position points from the left of the text, aligned as Alignment says (TRichTab). The text
    // keeps its blanks: the RTF reply lays its columns out with them. A negative line, or no buffer
    // started, is reported and nothing is done.
    void TabInBequille(int32_t LineNum, double Position, TTabAlignment Alignment);
    // What the report is about: the title of the document it becomes.
    void SetBequilleTitle(const std::string& Title);
    // Lines FirstLine to LastLine should stay on one page (TKeptBlock); blocks are given in the
    // order of their first line, an outer block before the blocks it holds.
    void KeepTogether(int32_t FirstLine, int32_t LastLine, const std::string& Heading = "");
    // Replaces TheRichMemo's content with the buffer, one paragraph per line, formatted run by run,
    // and its title. The buffer is then spent: the next report starts with InitBequille.
    void TransferBequilleToRichMemo(TRichDocument& TheRichMemo);

    // The lines written so far; none when no buffer is started.
    const std::vector<TBequilleLine>& Lines() const;
    bool Started() const { return fLines.has_value(); }

private:
    // Line LineNum, the lines up to it created; none, with the error given for it, for a negative
    // line or when no buffer is started.
    TBequilleLine* LineAt(int32_t LineNum, const char* Negative, const char* NotStarted);

    std::optional<std::vector<TBequilleLine>> fLines;
    std::string fTitle;
    std::vector<TKeptBlock> fKept;
};
