#include "charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "ltrace_unit.h"
#include "reports/balance_agee.h"
#include "tools/chart_format.h"
#include "tools/historique_situations.h"
#include "ui_text.h"

namespace {

// Beyond this many debtors the bars would only show thin slices: the others share one.
constexpr size_t NamedDebtors = 8;
// A colour per named debtor, and a grey for the others, each dark enough to stand out on white (a
// contrast of at least 4.5 to 1): the theme's own colours, and the paler shades it makes of them
// past the fifth series, fade into the page.
constexpr std::array<QRgb, NamedDebtors> DebtorColours = {0x1f5fa8, 0xc0392b, 0x1e7b34, 0x7d3c98,
                                                          0xb35900, 0x00796b, 0xad1457, 0x5d4037};
constexpr QRgb OtherDebtorsColour = 0x616161;

std::unique_ptr<QChart> TitledChart(const QString& Title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(Title);
    // Drawn at once: a chart written to a file has no time to animate.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QValueAxis* EurosAxis(const QString& Title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(Title);
    axis->setLabelFormat("%.0f");
    return axis;
}

// Qt Charts cannot round a range whose ends are equal (all amounts the same, typically all 0) and
// then draws no axis at all: such a range is widened to reach 0, or to 100 when it is 0, so that the
// whole-euro labels stay apart.
void RoundEurosRange(QValueAxis& Axis) {
    if (!(Axis.min() < Axis.max())) {
        const qreal value = std::isnan(Axis.min()) ? 0 : Axis.min();
        Axis.setRange(std::min<qreal>(value, 0), value == 0 ? 100 : std::max<qreal>(value, 0));
    }
    Axis.applyNiceNumbers();
}

} // namespace

std::unique_ptr<QChart> SituationHistoryChart(const THistoriqueSituations& History) {
    auto chart = TitledChart("Historique des situations");
    auto* series = new QLineSeries;
    series->setName("Encours en fin de mois");
    for (int cell = 0; cell < History.Range().Count(); ++cell) {
        const TMonth month = History.Range().At(cell);
        const QDateTime at(QDate(month.Year, month.Month, 1), QTime(0, 0));
        series->append(static_cast<qreal>(at.toMSecsSinceEpoch()),
                       History.DetteTotale()[static_cast<size_t>(cell)]);
    }
    chart->addSeries(series);
    auto* months = new QDateTimeAxis;
    months->setTitleText("Mois");
    months->setFormat("MM/yyyy");
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    QValueAxis* euros = EurosAxis("Encours (euros)");
    chart->addAxis(euros, Qt::AlignLeft);
    series->attachAxis(euros);
    RoundEurosRange(*euros);
    chart->legend()->hide();
    return chart;
}

std::unique_ptr<QChart> AgedBalanceChart(const TAgedBalance& Balance) {
    auto chart = TitledChart(ToQString(BalanceAgeeTitle(Balance)));
    auto* series = new QStackedBarSeries;
    const size_t named = std::min(NamedDebtors, Balance.Clients.size());
    TAgedAmounts others = Balance.Totals;
    const auto addSet = [series](const QString& Label, const TAgedAmounts& Amounts) {
        auto* set = new QBarSet(Label);
        for (const double amount : Amounts.Columns) {
            *set << amount;
        }
        series->append(set);
    };
    for (size_t i = 0; i < named; ++i) {
        const TAgedClient& client = Balance.Clients[i];
        addSet(ToQString(client.Code + " " + client.Societe), client.Euros);
        for (size_t column = 0; column < AgeColumnCount; ++column) {
            others.Columns[column] -= client.Euros.Columns[column];
        }
    }
    if (named < Balance.Clients.size()) {
        addSet("Autres clients", others);
    }
    chart->addSeries(series);
    // Once the series is in the chart, whose theme colours it as it comes in.
    const QList<QBarSet*> sets = series->barSets();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        sets[i]->setColor(QColor(static_cast<size_t>(i) < named ? DebtorColours[static_cast<size_t>(i)]
                                                                : OtherDebtorsColour));
    }
    auto* columns = new QBarCategoryAxis;
    columns->setTitleText("Retard depuis l'echeance");
    for (const char* title : AgeColumnTitles) {
        columns->append(title);
    }
    chart->addAxis(columns, Qt::AlignBottom);
    series->attachAxis(columns);
    QValueAxis* euros = EurosAxis("Reste du (euros)");
    chart->addAxis(euros, Qt::AlignLeft);
    series->attachAxis(euros);
    RoundEurosRange(*euros);
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

bool WriteChart(QChart& Chart, const std::string& FileName, QSize Size) {
    const std::optional<EChartFormat> format = ChartFormatOf(FileName);
    if (!format) {
        M.Error("Graphique : extension inconnue (png ou svg) :", FileName);
        return false;
    }
    const QString name = ToQString(FileName);
    // The chart is lent to a scene to be drawn, and taken back before the scene goes.
    QGraphicsScene scene;
    scene.addItem(&Chart);
    Chart.resize(Size);
    const QRectF area(QPointF(0, 0), Size);
    bool written = false;
    if (*format == EChartFormat::Svg) {
        QSvgGenerator svg;
        svg.setFileName(name);
        svg.setSize(Size);
        svg.setViewBox(area);
        svg.setTitle(Chart.title());
        QPainter painter;
        written = painter.begin(&svg);
        if (written) {
            scene.render(&painter, area, area);
            written = painter.end();
        }
    } else {
        QImage image(Size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, area, area);
        painter.end();
        written = image.save(name, "PNG");
    }
    scene.removeItem(&Chart);
    if (!written) {
        M.Error("Graphique : ecriture impossible de", FileName);
    }
    return written;
}
