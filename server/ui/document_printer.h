#pragma once
// A Qt text document printed on the pages of a PDF writer as QTextDocument::print prints it: the
// page's body inside margins of 2 cm, "page n/N" at the bottom right. Every page after the first is
// headed, in its top margin, by the report's title and by the heading of a block it continues; the
// blocks the report keeps together start a new page rather than be cut. Unlike
// QTextDocument::print, it draws through a painter the caller keeps open: documents printed one
// after another share one PDF, and so the fonts it embeds once, at its end.
#include <QFont>
#include <QString>
#include <vector>

#include "reports/rich_document.h"

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// Gives Printer the margins QTextDocument::print gives it when it has none (2 mm); before a painter
// is opened on it.
void PreparePrinter(QPagedPaintDevice& Printer);

// What the pages carry besides the document's body.
struct TPageFurniture {
    // Heads every page after the first.
    QString Title;
    // Paragraph numbers are the document's block numbers.
    std::vector<TKeptBlock> KeptBlocks;
    // Of the heads and the page numbers: one the document already uses, so that no other font is
    // embedded.
    QFont Font;
};

// Lays a copy of Document out on Painter's device (a prepared printer) and draws it page after page,
// numbered from 1, from the page the painter is on; the caller starts a new page before the next
// document. Returns the number of pages drawn.
int PrintDocument(const QTextDocument& Document, const TPageFurniture& Furniture, QPainter& Painter,
                  QPagedPaintDevice& Printer);
