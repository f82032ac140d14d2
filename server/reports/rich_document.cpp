#include "rich_document.h"

#include <algorithm>

namespace {

// Drops empty runs and joins neighbours that share their font parameters.
std::vector<TRichRun> Joined(std::vector<TRichRun> Runs) {
    std::vector<TRichRun> joined;
    for (TRichRun& run : Runs) {
        if (run.Text.empty()) {
            continue;
        }
        if (!joined.empty() && joined.back().Font == run.Font) {
            joined.back().Text += run.Text;
        } else {
            joined.push_back(std::move(run));
        }
    }
    return joined;
}

// The runs with the bytes [From, To) of the paragraph's text given Params.
std::vector<TRichRun> Restyled(const std::vector<TRichRun>& Runs, size_t From, size_t To,
                               const TFontParams& Params) {
    std::vector<TRichRun> pieces;
    size_t start = 0;
    for (const TRichRun& run : Runs) {
        const size_t end = start + run.Text.size();
        const size_t a = std::clamp(From, start, end);
        const size_t b = std::clamp(To, start, end);
        pieces.push_back({run.Text.substr(0, a - start), run.Font});
        pieces.push_back({run.Text.substr(a - start, b - a), Params});
        pieces.push_back({run.Text.substr(b - start), run.Font});
        start = end;
    }
    return Joined(std::move(pieces));
}

} // namespace

bool CompareTFontParams(const TFontParams& FP1, const TFontParams& FP2) {
    return FP1 == FP2;
}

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
}

void TRichDocument::AddLine(const std::string& Text) {
    Paragraphs.push_back({paLeft, Joined({{Text, DefaultFont()}}), DefaultFont()});
}

TFontParams TRichDocument::GetTextAttributes(int Pos) const {
    int start = 0;
    for (const TRichParagraph& paragraph : Paragraphs) {
        for (const TRichRun& run : paragraph.Runs) {
            start += static_cast<int>(run.Text.size());
            if (Pos < start) {
                return run.Font;
            }
        }
        if (Pos == start) {
            return paragraph.BreakFont;
        }
        ++start;
    }
    return DefaultFont();
}

void TRichDocument::SetTextAttributes(int Start, int Length, const TFontParams& Params) {
    const int end = Start + Length;
    int start = 0;
    for (TRichParagraph& paragraph : Paragraphs) {
        const int length = static_cast<int>(paragraph.Text().size());
        const int from = std::clamp(Start - start, 0, length);
        const int to = std::clamp(end - start, 0, length);
        if (from < to) {
            paragraph.Runs =
                Restyled(paragraph.Runs, static_cast<size_t>(from), static_cast<size_t>(to), Params);
        }
        const int breakPos = start + length;
        if (Start <= breakPos && breakPos < end) {
            paragraph.BreakFont = Params;
        }
        start = breakPos + 1;
    }
}

void TRichDocument::SetParaAlignment(int Start, int Length, TParaAlignment Alignment) {
    const int end = std::max(Start + Length, Start + 1);
    int start = 0;
    for (TRichParagraph& paragraph : Paragraphs) {
        const int next = start + static_cast<int>(paragraph.Text().size()) + 1;
        if (Start < next && start < end) {
            paragraph.Alignment = Alignment;
        }
        start = next;
    }
}
