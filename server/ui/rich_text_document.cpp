#include "rich_text_document.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

#include "lprintable_line.h"
#include "ui_text.h"

namespace {

// The tab stops of an RTF reader when the document sets none, in the layout's pixels (1/96 inch).
constexpr qreal TabStopDistance = 48;

Qt::Alignment ToQtAlignment(TParaAlignment Alignment) {
    switch (Alignment) {
    case paRight:
        return Qt::AlignRight;
    case paCenter:
        return Qt::AlignHCenter;
    case paJustify:
        return Qt::AlignJustify;
    case paLeft:
        break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat ToCharFormat(const TFontParams& Font) {
    QTextCharFormat format;
    format.setFontFamilies({ToQString(Font.Name)});
    format.setFontPointSize(Font.Size);
    format.setFontWeight(Font.Style.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(Font.Style.Italic);
    format.setFontUnderline(Font.Style.Underline);
    return format;
}

// The tabs at the start of the paragraph's first run.
size_t LeadingTabs(const TRichParagraph& Paragraph) {
    if (Paragraph.Runs.empty()) {
        return 0;
    }
    const std::string& text = Paragraph.Runs.front().Text;
    return std::min(text.find_first_not_of('\t'), text.size());
}

} // namespace

QString RunText(const std::string& Text) {
    std::string shown;
    for (size_t start = 0;;) {
        const size_t tab = Text.find('\t', start);
        shown += PrintableLine(std::string_view(Text).substr(start, tab - start));
        if (tab == std::string::npos) {
            break;
        }
        shown += '\t';
        start = tab + 1;
    }
    return ToQString(shown);
}

void WriteRichDocument(const TRichDocument& Document, QTextDocument& Into) {
    Into.clear();
    QTextOption option = Into.defaultTextOption();
    option.setTabStopDistance(TabStopDistance);
    Into.setDefaultTextOption(option);
    Into.setIndentWidth(TabStopDistance);
    QTextCursor cursor(&Into);
    for (size_t i = 0; i < Document.Paragraphs.size(); ++i) {
        const TRichParagraph& paragraph = Document.Paragraphs[i];
        QTextBlockFormat block;
        block.setAlignment(ToQtAlignment(paragraph.Alignment));
        // Tabs that begin a paragraph indent it as a block: every line a long company or address
        // wraps on to starts where its first line does, not back under the label beside it.
        const size_t indent = LeadingTabs(paragraph);
        block.setIndent(static_cast<int>(indent));
        // The break's font gives the paragraph its height when it holds no text.
        if (i == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(ToCharFormat(paragraph.BreakFont));
        } else {
            cursor.insertBlock(block, ToCharFormat(paragraph.BreakFont));
        }
        for (size_t r = 0; r < paragraph.Runs.size(); ++r) {
            const TRichRun& run = paragraph.Runs[r];
            cursor.insertText(RunText(r == 0 ? run.Text.substr(indent) : run.Text), ToCharFormat(run.Font));
        }
    }
}
