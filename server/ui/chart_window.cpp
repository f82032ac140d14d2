/*
 * Builds a window that stacks an optional read-only table of figures over a chart. The constructor
 * takes its content by value, makes the table only when there are rows, then hands the chart over
 * to the view.
 */
#include "chart_window.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui_text.h"

namespace {

// Rows must hold at least its header, as front() is read at once; the constructor calls this only
// when it is not empty.
QTableWidget* FiguresTable(const std::vector<std::vector<std::string>>& Rows, QWidget* Parent) {
    // The header is not a table row: 3 rows given make 2 in the table, hence the row - 1 further
    // down.
    auto* table =
        new QTableWidget(static_cast<int>(Rows.size()) - 1, static_cast<int>(Rows.front().size()), Parent);
    table->setObjectName("Figures");
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    QStringList header;
    for (const std::string& title : Rows.front()) {
        header << ToQString(title);
    }
    table->setHorizontalHeaderLabels(header);
    for (size_t row = 1; row < Rows.size(); ++row) {
        for (size_t column = 0; column < Rows[row].size(); ++column) {
            auto* item = new QTableWidgetItem(ToQString(Rows[row][column]));
            // Amounts are read down their column: aligned on the right as on paper.
            item->setTextAlignment(column < 2 ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(static_cast<int>(row) - 1, static_cast<int>(column), item);
        }
    }
    table->resizeColumnsToContents();
    return table;
}

} // namespace

TChartWindow::TChartWindow(TChartWindowContent Content, QWidget* Owner) : QWidget(Owner, Qt::Window) {
    setObjectName("ChartWindow");
    setWindowTitle(Content.Title);
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, Content.Rows.empty() ? 550 : 800);
    auto* layout = new QVBoxLayout(this);
    if (!Content.Rows.empty()) {
        layout->addWidget(FiguresTable(Content.Rows, this), 1);
    }
    // The view takes ownership of the chart, which is why the unique_ptr lets go of it.
    auto* view = new QChartView(Content.Chart.release(), this);
    view->setObjectName("Chart");
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, 2);
}
