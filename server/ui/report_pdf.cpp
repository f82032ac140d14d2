#include "report_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include "lprintable_line.h"
#include "rich_text_document.h"
#include "ui_text.h"

namespace {

// The page numbers in the document's own face: every other face is one more font embedded, and
// embedding is what a PDF costs most.
QFont PageNumberFont(const TRichDocument& Document) {
    QFont font;
    if (!Document.Paragraphs.empty()) {
        font.setFamilies({ToQString(Document.Paragraphs.front().BreakFont.Name)});
    }
    return font;
}

} // namespace

std::string ReportPdf(const TRichDocument& Document) {
    QTextDocument text;
    text.setDefaultFont(PageNumberFont(Document));
    WriteRichDocument(Document, text);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The title may quote a company: one printable line, as a viewer's title bar shows it.
        writer.setTitle(ToQString(PrintableLine(Document.Title)));
        writer.setCreator("Kestrune Server");
        text.print(&writer);
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
