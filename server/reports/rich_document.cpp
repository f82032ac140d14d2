/*
 * Holds the small operations of the rich-text document, whose text lives in the runs of its
 * paragraphs.
 */
#include "rich_document.h"

std::string TRichParagraph::Text() const {
    std::string text;
    for (const TRichRun& run : Runs) {
        text += run.Text;
    }
    return text;
}

TFontParams TRichDocument::DefaultFont() {
    return {"Sans Serif", 10, {}};
}

void TRichDocument::Clear() {
    Paragraphs.clear();
    Title.clear();
    KeptBlocks.clear();
}

// Empty Text leaves the paragraph without runs; BreakFont alone then gives it height.
void TRichDocument::AddLine(const std::string& Text) {
    TRichParagraph& paragraph = Paragraphs.emplace_back(TRichParagraph{paLeft, {}, DefaultFont(), {}});
    if (!Text.empty()) {
        paragraph.Runs.push_back({Text, DefaultFont()});
    }
}
