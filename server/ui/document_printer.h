#pragma once
// A Qt text document printed on the pages of a PDF writer as QTextDocument::print prints it: the
// page's body inside margins of 2 cm, the page number at the bottom right in the document's default
// font. Unlike QTextDocument::print, it draws through a painter the caller keeps open: documents
// printed one after another share one PDF, and so the fonts it embeds once, at its end.
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// Gives Printer the margins QTextDocument::print gives it when it has none (2 mm); before a painter
// is opened on it.
void PreparePrinter(QPagedPaintDevice& Printer);

// Lays a copy of Document out on Painter's device (a prepared printer) and draws it page after page,
// numbered from 1, from the page the painter is on; the caller starts a new page before the next
// document. Returns the number of pages drawn.
int PrintDocument(const QTextDocument& Document, QPainter& Painter, QPagedPaintDevice& Printer);
