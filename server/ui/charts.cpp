#include "charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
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

#include "latomic_file.h"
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

std::unique_ptr<QChart> TitledChart(const std::string& Title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(ChartText(Title));
    // Drawn at once: a chart written to a file has no time to animate.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QValueAxis* EurosAxis(const std::string& Title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(ChartText(Title));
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

// The chart drawn at Size as the bytes of a file in Format; nothing when it could not be drawn.
std::optional<QByteArray> Drawn(QChart& Chart, EChartFormat Format, QSize Size) {
    // The chart is lent to a scene to be drawn, and taken back before the scene goes.
    QGraphicsScene scene;
    scene.addItem(&Chart);
    Chart.resize(Size);
    const QRectF area(QPointF(0, 0), Size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    if (Format == EChartFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(Size);
        svg.setViewBox(area);
        // Written into the file as it is: the chart's title is already escaped.
        svg.setTitle(Chart.title());
        QPainter painter;
        drawn = painter.begin(&svg);
        if (drawn) {
            scene.render(&painter, area, area);
            drawn = painter.end();
        }
    } else {
        QImage image(Size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, area, area);
        painter.end();
        drawn = image.save(&buffer, "PNG");
    }
    scene.removeItem(&Chart);
    return drawn ? std::optional<QByteArray>(bytes) : std::nullopt;
}

} // namespace

std::unique_ptr<QChart> SituationHistoryChart(const THistoriqueSituations& History) {
    auto chart = TitledChart("Historique des situations");
    auto* series = new QLineSeries;
    series->setName(ChartText("Encours en fin de mois"));
    for (int cell = 0; cell < History.Range().Count(); ++cell) {
        const TMonth month = History.Range().At(cell);
        const QDateTime at(QDate(month.Year, month.Month, 1), QTime(0, 0));
        series->append(static_cast<qreal>(at.toMSecsSinceEpoch()),
                       History.DetteTotale()[static_cast<size_t>(cell)]);
    }
    chart->addSeries(series);
    auto* months = new QDateTimeAxis;
    months->setTitleText(ChartText("Mois"));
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
    auto chart = TitledChart(BalanceAgeeTitle(Balance));
    auto* series = new QStackedBarSeries;
    const size_t named = std::min(NamedDebtors, Balance.Clients.size());
    TAgedAmounts others = Balance.Totals;
    const auto addSet = [series](const std::string& Label, const TAgedAmounts& Amounts) {
        auto* set = new QBarSet(ChartText(Label));
        for (const TMoney amount : Amounts.Columns) {
            *set << amount.ToDouble();
        }
        series->append(set);
    };
    for (size_t i = 0; i < named; ++i) {
        const TAgedClient& client = Balance.Clients[i];
        addSet(client.Code + " " + client.Societe, client.Euros);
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
    columns->setTitleText(ChartText("Retard depuis l'echeance"));
    for (const char* title : AgeColumnTitles) {
        columns->append(ChartText(title));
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
    const std::optional<QByteArray> bytes = Drawn(Chart, *format, Size);
    if (!bytes) {
        M.Error("Graphique : dessin impossible de", FileName);
        return false;
    }
    // Whole or not at all: a chart that cannot be written leaves the earlier file of that name as
    // it was, never a part of the new one.
    std::string cause;
    if (!WriteFileAtomically(FileName, std::string(bytes->constData(), static_cast<size_t>(bytes->size())),
                             cause)) {
        M.Error("Graphique : ecriture impossible :", cause);
        return false;
    }
    return true;
}
