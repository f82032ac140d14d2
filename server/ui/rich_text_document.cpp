#include "rich_text_document.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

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
    QTextCursor cursor(&Into);
    for (size_t i = 0; i < Document.Paragraphs.size(); ++i) {
        const TRichParagraph& paragraph = Document.Paragraphs[i];
        QTextBlockFormat block;
        block.setAlignment(ToQtAlignment(paragraph.Alignment));
        // The break's font gives the paragraph its height when it holds no text.
        if (i == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(ToCharFormat(paragraph.BreakFont));
        } else {
            cursor.insertBlock(block, ToCharFormat(paragraph.BreakFont));
        }
        for (const TRichRun& run : paragraph.Runs) {
            cursor.insertText(RunText(run.Text), ToCharFormat(run.Font));
        }
    }
}
