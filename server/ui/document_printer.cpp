#include "document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <memory>

namespace {

// The resolution the layout measures a document in before it is given a device: the screen's, as
// the toolkit takes it.
QSizeF SourceDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        return {96, 96};
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return {qreal(qRound(screen->logicalDotsPerInchX())), qreal(qRound(screen->logicalDotsPerInchY()))};
    }
    return {100, 100};
}

// Where the body of a page and its number go, in the printer's units.
struct TPageFrame {
    QRectF Body;
    QPointF NumberPos;
};

// Lays Document out on Printer's pages within margins of 2 cm.
TPageFrame LayOutOnPages(QTextDocument& Document, QPagedPaintDevice& Printer) {
    const QSizeF sourceDpi = SourceDpi();
    // No page size until the page's: the layout lays a document out at each change of its frame or
    // page, and only the last one counts.
    Document.setPageSize(QSizeF(0, 0));
    Document.documentLayout()->setPaintDevice(&Printer);
    // In the layout's units: it scales them to the device.
    const int horizontalMargin = int((2 / 2.54) * sourceDpi.width());
    const int verticalMargin = int((2 / 2.54) * sourceDpi.height());
    QTextFrameFormat root = Document.rootFrame()->frameFormat();
    root.setLeftMargin(horizontalMargin);
    root.setRightMargin(horizontalMargin);
    root.setTopMargin(verticalMargin);
    root.setBottomMargin(verticalMargin);
    Document.rootFrame()->setFrameFormat(root);

    const qreal dpiScaleX = Printer.logicalDpiX() / sourceDpi.width();
    const qreal dpiScaleY = Printer.logicalDpiY() / sourceDpi.height();
    TPageFrame frame;
    frame.Body = QRectF(0, 0, Printer.width(), Printer.height());
    frame.NumberPos = QPointF(frame.Body.width() - horizontalMargin * dpiScaleX,
                              frame.Body.height() - verticalMargin * dpiScaleY +
                                  QFontMetrics(Document.defaultFont(), &Printer).ascent() +
                                  5 * Printer.logicalDpiY() / 72.0);
    Document.setPageSize(frame.Body.size());
    return frame;
}

// Draws page Page (from 1) of Document, laid out in Frame, and its number.
void PrintPage(int Page, const QTextDocument& Document, const TPageFrame& Frame, QPainter& Painter) {
    Painter.save();
    Painter.translate(Frame.Body.left(), Frame.Body.top() - (Page - 1) * Frame.Body.height());
    const QRectF view(0, (Page - 1) * Frame.Body.height(), Frame.Body.width(), Frame.Body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    Painter.setClipRect(view);
    context.clip = view;
    // Black on white paper, whatever the desktop's palette says.
    context.palette.setColor(QPalette::Text, Qt::black);
    Document.documentLayout()->draw(&Painter, context);

    Painter.setClipping(false);
    Painter.setFont(QFont(Document.defaultFont()));
    const QString number = QString::number(Page);
    Painter.drawText(qRound(Frame.NumberPos.x() - Painter.fontMetrics().horizontalAdvance(number)),
                     qRound(Frame.NumberPos.y() + view.top()), number);
    Painter.restore();
}

} // namespace

void PreparePrinter(QPagedPaintDevice& Printer) {
    const QMarginsF margins = Printer.pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull()) {
        Printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    }
}

int PrintDocument(const QTextDocument& Document, QPainter& Painter, QPagedPaintDevice& Printer) {
    // A copy, as QTextDocument::print lays out: the original, laid out the same way, puts a
    // statement's lines 1.2 pt lower than the statements have always been printed.
    const std::unique_ptr<QTextDocument> printed(Document.clone());
    const TPageFrame frame = LayOutOnPages(*printed, Printer);
    const int pages = printed->pageCount();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            Printer.newPage();
        }
        PrintPage(page, *printed, frame, Painter);
    }
    return pages;
}
