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

// Where a column's text stands at its tab stop: it begins there (left), ends there (right: the text
// up to the next tab or the end of the line) or has its decimal comma there (decimal).
enum TTabAlignment { taLeft = 0, taRight = 1, taDecimal = 2 };

// A column of a paragraph. Its text lays it out with blanks, bytes First to End (End excluded, none
// when they are equal) of the paragraph's text, which the RTF reply keeps as they are; drawn on a
// page, they are one tab to a stop Position points from the left of the text.
struct TRichTab {
    size_t First = 0;
    size_t End = 0;
    double Position = 0;
    TTabAlignment Alignment = taLeft;
    bool operator==(const TRichTab&) const = default;
};

struct TRichParagraph {
    TParaAlignment Alignment = paLeft;
    // Adjacent runs never share their font parameters.
    std::vector<TRichRun> Runs;
    // The font of the break that ends the paragraph: it gives an empty line its height.
    TFontParams BreakFont;
    // In the order of the text; only pages draw them.
    std::vector<TRichTab> Tabs;
    std::string Text() const;
    bool operator==(const TRichParagraph&) const = default;
};

// Paragraphs First to Last (0-based, both included) that a page should not part: drawn on pages,
// they start a new page rather than be cut, unless they are longer than a page; then every page
// they run on to begins with Heading followed by " (suite)" (nothing when Heading is empty).
struct TKeptBlock {
    size_t First = 0;
    size_t Last = 0;
    std::string Heading;
    bool operator==(const TKeptBlock&) const = default;
};

class TRichDocument {
public:
    // The font of text added without formatting.
    static TFontParams DefaultFont();

    std::vector<TRichParagraph> Paragraphs;
    // What the document is about, for its readers (a PDF's title); none when the report gave none.
    // Not part of the text: the RTF reply does not carry it. Drawn on pages, it heads every page
    // after the first.
    std::string Title;
    // In the order of their first paragraph; a block may hold others. Only pages keep them.
    std::vector<TKeptBlock> KeptBlocks;

    // Removes the paragraphs, the title and the blocks kept together.
    void Clear();
    // Appends one left-aligned paragraph in the default font.
    void AddLine(const std::string& Text);

    bool operator==(const TRichDocument&) const = default;
};
