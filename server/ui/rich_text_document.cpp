#include "rich_text_document.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <vector>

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

QTextOption::Tab ToQtTab(const TRichTab& Tab) {
    const qreal position = Tab.Position * LayoutDpi().width() / 72;
    switch (Tab.Alignment) {
    case taRight:
        return {position, QTextOption::RightTab};
    case taDecimal:
        return {position, QTextOption::DelimiterTab, QChar(',')};
    case taLeft:
        break;
    }
    return {position, QTextOption::LeftTab};
}

// The text of each of Paragraph's runs as a page draws it: without the first Skipped bytes, and each
// column's blanks one tab.
std::vector<std::string> DrawnRunTexts(const TRichParagraph& Paragraph, size_t Skipped) {
    const size_t length = Paragraph.Text().size();
    std::vector<bool> dropped(length, false);
    std::vector<bool> tabBefore(length + 1, false);
    std::fill_n(dropped.begin(), std::min(Skipped, length), true);
    for (const TRichTab& tab : Paragraph.Tabs) {
        const size_t end = std::min(tab.End, length);
        tabBefore[std::min(tab.First, end)] = true;
        std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(std::min(tab.First, end)),
                  dropped.begin() + static_cast<std::ptrdiff_t>(end), true);
    }
    std::vector<std::string> texts;
    size_t at = 0;
    for (const TRichRun& run : Paragraph.Runs) {
        std::string& drawn = texts.emplace_back();
        for (const char c : run.Text) {
            if (tabBefore[at]) {
                drawn += '\t';
            }
            if (!dropped[at]) {
                drawn += c;
            }
            ++at;
        }
    }
    if (!texts.empty() && tabBefore[length]) {
        texts.back() += '\t';
    }
    return texts;
}

} // namespace

QSizeF LayoutDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        return {96, 96};
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return {qreal(qRound(screen->logicalDotsPerInchX())), qreal(qRound(screen->logicalDotsPerInchY()))};
    }
    return {100, 100};
}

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
        QList<QTextOption::Tab> tabs;
        for (const TRichTab& tab : paragraph.Tabs) {
            tabs.push_back(ToQtTab(tab));
        }
        block.setTabPositions(tabs);
        // The break's font gives the paragraph its height when it holds no text.
        if (i == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(ToCharFormat(paragraph.BreakFont));
        } else {
            cursor.insertBlock(block, ToCharFormat(paragraph.BreakFont));
        }
        const std::vector<std::string> drawn = DrawnRunTexts(paragraph, indent);
        for (size_t r = 0; r < paragraph.Runs.size(); ++r) {
            cursor.insertText(RunText(drawn[r]), ToCharFormat(paragraph.Runs[r].Font));
        }
    }
}
