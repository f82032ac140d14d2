#include "report_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include "document_printer.h"
#include "lprintable_line.h"
#include "ltrace_unit.h"
#include "rich_text_document.h"
#include "tools/pdf_book_split.h"
#include "ui_text.h"

namespace {

// The pages' heads and numbers in a face and style the document already draws (its last line's):
// every other one is one more font embedded, and embedding is what a PDF costs most.
QFont FurnitureFont(const TRichDocument& Document) {
    QFont font;
    if (!Document.Paragraphs.empty()) {
        const TFontParams& last = Document.Paragraphs.back().BreakFont;
        font.setFamilies({ToQString(last.Name)});
        font.setBold(last.Style.Bold);
        font.setItalic(last.Style.Italic);
    }
    font.setPointSize(10);
    return font;
}

struct TDrawnPdf {
    std::string Bytes;
    // The number of pages each document takes, in order.
    std::vector<int> Pages;
};

// Documents drawn one after another, each from a new page, in one PDF file with Title.
TDrawnPdf DrawPdf(const std::vector<TRichDocument>& Documents, const std::string& Title) {
    QByteArray bytes;
    std::vector<int> pages;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The title may quote a company: one printable line, as a viewer's title bar shows it.
        writer.setTitle(ToQString(PrintableLine(Title)));
        writer.setCreator("Kestrune Server");
        PreparePrinter(writer);
        QPainter painter(&writer);
        for (const TRichDocument& document : Documents) {
            if (!pages.empty()) {
                writer.newPage();
            }
            const TPageFurniture furniture{ToQString(PrintableLine(document.Title)), document.KeptBlocks,
                                           FurnitureFont(document)};
            QTextDocument text;
            text.setDefaultFont(furniture.Font);
            WriteRichDocument(document, text);
            pages.push_back(PrintDocument(text, furniture, painter, writer));
        }
    }
    return {std::string(bytes.constData(), static_cast<size_t>(bytes.size())), std::move(pages)};
}

} // namespace

std::string ReportPdf(const TRichDocument& Document) {
    return DrawPdf({Document}, Document.Title).Bytes;
}

std::optional<std::vector<std::string>> ReportPdfs(const std::vector<TRichDocument>& Documents) {
    if (Documents.empty()) {
        return std::vector<std::string>{};
    }
    const TDrawnPdf book = DrawPdf(Documents, "");
    // Without a font file on the machine the pages are drawn without their text, yet look written;
    // the font names stay offered all the same, so only the drawn file tells.
    if (book.Bytes.find("/FontFile") == std::string::npos) {
        M.Error("PDF : aucune police de caracteres trouvee sur cette machine (paquet fonts-liberation)");
        return std::nullopt;
    }
    std::vector<TPdfBookPart> parts;
    for (size_t i = 0; i < Documents.size(); ++i) {
        parts.push_back({book.Pages[i], PrintableLine(Documents[i].Title)});
    }
    std::vector<std::string> files;
    std::string cause;
    if (!SplitPdfBook(book.Bytes, parts, files, cause)) {
        M.Error("PDF : decoupage impossible :", cause);
        return std::nullopt;
    }
    return files;
}
