#include "report_preview.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include "ui_text.h"

namespace {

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

TReportPreview::TReportPreview(QWidget* Parent) : QTextEdit(Parent) {
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
}

void TReportPreview::Show(const TRichDocument& Document) {
    if (Document == fShown) {
        return;
    }
    fShown = Document;
    clear();
    QTextCursor cursor(document());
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
            cursor.insertText(ToQString(run.Text), ToCharFormat(run.Font));
        }
    }
}
