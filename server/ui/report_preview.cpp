/*
 * Shows a report in a text view, keeping a copy of it to recognise the same one next time.
 */
#include "report_preview.h"

#include "rich_text_document.h"

TReportPreview::TReportPreview(QWidget* Parent) : QTextEdit(Parent) {
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
}

void TReportPreview::Show(const TRichDocument& Document) {
    // Rewriting an equal document would also lose the reader's selection.
    if (Document == fShown) {
        return;
    }
    fShown = Document;
    WriteRichDocument(Document, *document());
}
