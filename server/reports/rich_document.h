#pragma once
// A rich-text document as plain data: paragraphs with an alignment, each a list of runs of text
// sharing one set of font parameters. The report preview shows it, the RTF writer writes it; it
// exists, and is composed, without any widget.
//
// Positions count one per byte of a paragraph's text and one for the break that ends it, the way
// the formatted buffer counts them, so the two always agree, whatever characters the text holds.
#include <cstdint>
#include <string>
#include <vector>

enum TParaAlignment { paLeft = 0, paRight = 1, paCenter = 2, paJustify = 3 };

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TFontStyles&) const = default;
};

struct TFontParams {
    std::string Name;
    int32_t Size = 0; // points
    TFontStyles Style;
    bool operator==(const TFontParams&) const = default;
};

// Equal in every field, the name compared exactly.
bool CompareTFontParams(const TFontParams& FP1, const TFontParams& FP2);

struct TRichRun {
    std::string Text;
    TFontParams Font;
    bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
    TParaAlignment Alignment = paLeft;
    // Adjacent runs never share their font parameters.
    std::vector<TRichRun> Runs;
    // The font of the break that ends the paragraph: it gives an empty line its height.
    TFontParams BreakFont;
    std::string Text() const;
    bool operator==(const TRichParagraph&) const = default;
};

class TRichDocument {
public:
    // The font of text added without formatting.
    static TFontParams DefaultFont();

    std::vector<TRichParagraph> Paragraphs;
    // What the document is about, for its readers (a PDF's title); none when the report gave none.
    // Not part of the text: the RTF reply does not carry it.
    std::string Title;

    // Removes the paragraphs and the title.
    void Clear();
    // Appends one left-aligned paragraph in the default font.
    void AddLine(const std::string& Text);
    // The parameters of the character (or break) at Pos; the default font past the end.
    TFontParams GetTextAttributes(int Pos) const;
    // Gives [Start, Start + Length) the font parameters, breaks included.
    void SetTextAttributes(int Start, int Length, const TFontParams& Params);
    // Aligns every paragraph that [Start, Start + Length) touches; an empty range touches the
    // paragraph holding Start.
    void SetParaAlignment(int Start, int Length, TParaAlignment Alignment);

    bool operator==(const TRichDocument&) const = default;
};
