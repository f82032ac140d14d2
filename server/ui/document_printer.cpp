#include "document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <memory>

#include "rich_text_document.h"

namespace {

// Where the body of a page, its head and its number go, in the printer's units.
struct TPageFrame {
    QRectF Body;
    QPointF NumberPos;
    // The left end of the head's first line.
    QPointF HeadPos;
    // The height a page's text has between its margins.
    qreal Room = 0;
};

// Lays Document out on Printer's pages within margins of 2 cm.
TPageFrame LayOutOnPages(QTextDocument& Document, QPagedPaintDevice& Printer) {
    const QSizeF sourceDpi = LayoutDpi();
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
    frame.HeadPos = QPointF(horizontalMargin * dpiScaleX, verticalMargin * dpiScaleY / 2);
    frame.Room = frame.Body.height() - 2 * verticalMargin * dpiScaleY;
    Document.setPageSize(frame.Body.size());
    return frame;
}

// Where the lines of paragraph Number are drawn, from the top of its first line to the bottom of its
// last. Not the layout's bounding rectangle of the paragraph: a line that would run into a page's
// bottom margin is carried over to the next page, yet that rectangle still stands where the line
// was laid out first.
std::pair<qreal, qreal> LinesExtent(const QTextDocument& Document, size_t Number) {
    const QTextBlock block = Document.findBlockByNumber(static_cast<int>(Number));
    const qreal top = Document.documentLayout()->blockBoundingRect(block).top();
    const QRectF lines = block.layout()->boundingRect();
    return {top + lines.top(), top + lines.bottom()};
}

// The pages, from 0, that a block's first and last paragraphs lie on.
std::pair<int, int> PagesOf(const QTextDocument& Document, const TKeptBlock& Block) {
    const qreal page = Document.pageSize().height();
    return {static_cast<int>(LinesExtent(Document, Block.First).first / page),
            static_cast<int>((LinesExtent(Document, Block.Last).second - 1) / page)};
}

// The layout lays a document out again only as far as it is asked after a change, and goes on
// later, from the event loop: the whole of it, now.
void LayOutWhole(QTextDocument& Document) {
    Document.markContentsDirty(0, Document.characterCount());
    Document.documentLayout()->documentSize();
}

// Starts on a new page every block that a page would cut and that fits on one, in Document laid out
// whole; the blocks are taken in order, as each break moves those after it; Room is a page's height
// between its margins. Whether it started any.
bool KeepBlocksTogether(QTextDocument& Document, const std::vector<TKeptBlock>& Blocks, qreal Room) {
    bool moved = false;
    for (const TKeptBlock& kept : Blocks) {
        if (static_cast<int>(kept.Last) >= Document.blockCount()) {
            continue;
        }
        const auto [firstPage, lastPage] = PagesOf(Document, kept);
        QTextBlock first = Document.findBlockByNumber(static_cast<int>(kept.First));
        const qreal height =
            LinesExtent(Document, kept.Last).second - LinesExtent(Document, kept.First).first;
        if (firstPage == lastPage || height > Room ||
            first.blockFormat().pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore) {
            continue;
        }
        QTextBlockFormat format = first.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(first).setBlockFormat(format);
        // Not laid out whole again: the change tells the layout where it starts, and the blocks after
        // it are moved as they are but for those a page now cuts (a long country statement's drawing
        // takes a third of the time).
        Document.documentLayout()->documentSize();
        moved = true;
    }
    return moved;
}

// What heads page Page (from 1): the title, and the heading of a block begun on an earlier page.
QStringList PageHead(int Page, const QTextDocument& Document, const TPageFurniture& Furniture) {
    QStringList head{Furniture.Title};
    for (const TKeptBlock& kept : Furniture.KeptBlocks) {
        if (kept.Heading.empty() || static_cast<int>(kept.Last) >= Document.blockCount()) {
            continue;
        }
        const auto [firstPage, lastPage] = PagesOf(Document, kept);
        if (firstPage < Page - 1 && Page - 1 <= lastPage) {
            head.push_back(QString::fromStdString(kept.Heading) + " (suite)");
        }
    }
    return head;
}

// Draws page Page (from 1) of Pages of Document, laid out in Frame, its head and its number.
void PrintPage(int Page, int Pages, const QTextDocument& Document, const TPageFurniture& Furniture,
               const TPageFrame& Frame, QPainter& Painter) {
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
    Painter.setFont(Furniture.Font);
    const QString number = QStringLiteral("page %1/%2").arg(Page).arg(Pages);
    Painter.drawText(qRound(Frame.NumberPos.x() - Painter.fontMetrics().horizontalAdvance(number)),
                     qRound(Frame.NumberPos.y() + view.top()), number);
    if (Page > 1) {
        qreal y = Frame.HeadPos.y() + view.top();
        for (const QString& line : PageHead(Page, Document, Furniture)) {
            Painter.drawText(QPointF(Frame.HeadPos.x(), y), line);
            y += Painter.fontMetrics().lineSpacing();
        }
    }
    Painter.restore();
}

} // namespace

void PreparePrinter(QPagedPaintDevice& Printer) {
    const QMarginsF margins = Printer.pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull()) {
        Printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    }
}

int PrintDocument(const QTextDocument& Document, const TPageFurniture& Furniture, QPainter& Painter,
                  QPagedPaintDevice& Printer) {
    // A copy, as QTextDocument::print lays out: the original, laid out the same way, puts a
    // statement's lines 1.2 pt lower than the statements have always been printed.
    const std::unique_ptr<QTextDocument> printed(Document.clone());
    const TPageFrame frame = LayOutOnPages(*printed, Printer);
    LayOutWhole(*printed);
    // A break moves what follows it: until no block a page cuts is left that a break would keep.
    for (int pass = 0; pass < 3 && KeepBlocksTogether(*printed, Furniture.KeptBlocks, frame.Room); ++pass) {
    }
    const int pages = printed->pageCount();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            Printer.newPage();
        }
        PrintPage(page, pages, *printed, Furniture, frame, Painter);
    }
    return pages;
}
