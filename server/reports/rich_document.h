#pragma once
// A rich-text document as plain data: paragraphs with an alignment, each a list of runs of text
// sharing one set of font parameters. The report preview shows it, the RTF writer writes it; it
// exists, and is composed, without any widget.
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

    bool operator==(const TRichDocument&) const = default;
};
