#pragma once
// The report preview: the console's rich-text document shown in a read-only Qt rich-text view,
// paragraph by paragraph and run by run, with the faces, sizes, styles and alignments it holds.
#include <QTextEdit>

#include "reports/rich_document.h"

class TReportPreview : public QTextEdit {
public:
    explicit TReportPreview(QWidget* Parent);

    // Replaces what the view shows with Document; the same document again costs nothing.
    void Show(const TRichDocument& Document);

private:
    TRichDocument fShown;
};
