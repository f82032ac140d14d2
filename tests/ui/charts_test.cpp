/*
 * Draws the situation history and the aged balance as charts and checks what reaches the disk:
 * image size, the texts found in the SVG, the colours, and what is left when a write fails.
 * Balances are either built by hand or worked out from a small ledger by the tool itself, which
 * must have run before its chart is made. Files have relative names, so they land in the fixture's
 * temporary folder.
 */
#include "charts.h"

#include <QBarSet>
#include <QChart>
#include <QImage>
#include <QStackedBarSeries>
#include <cmath>
#include <set>

#include "reports/balance_agee.h"
#include "server/tool_fixture.h"
#include "support/file_faults.h"
#include "support/money.h"
#include "support/offscreen_application.h"
#include "support/scoped_work_dir.h"
#include "tools/historique_situations.h"

namespace {

class ChartsTest : public TToolFixture {
protected:
    void SetUp() override {
        // Comes first because charts are graphics objects of Qt Widgets, which need an application
        // object before they are built.
        OffscreenApplication();
        TToolFixture::SetUp();
    }

    // Writes the chart as PNG and as SVG at the files' size; the SVG's text.
    std::string WriteBoth(QChart& Chart) {
        // The PNG is read back from disk, so its size is that of the file and not of the chart in
        // memory. The SVG is text, which lets callers search it for titles and labels.
        EXPECT_TRUE(WriteChart(Chart, "chart.png"));
        EXPECT_EQ(QImage("chart.png").size(), ChartFileSize);
        EXPECT_TRUE(WriteChart(Chart, "chart.svg"));
        const std::string svg = ReadWholeFile("chart.svg");
        EXPECT_NE(svg.find("viewBox=\"0 0 1000 600\""), std::string::npos) << svg.substr(0, 300);
        return svg;
    }

    // Already the working directory when SetUp runs, since the test framework calls SetUp only
    // once the whole fixture is constructed.
    TScopedWorkDir fDir;
};

// Between them the two clients fill five of the six amounts and leave the third at zero. The
// totals come to 100, 500, 0, 1250.40, 3200 and 20.
TAgedBalance TwoDebtors() {
    TAgedBalance balance;
    balance.AsAt = EncodeDate(2021, 6, 1);
    const TMoney none;
    balance.Clients = {
        {"0101", "CENTRE", true, {{none, Euros("500"), none, Euros("1250.4"), none, none}}},
        {"0102", "GARE", false, {{Euros("100"), none, none, none, Euros("3200"), Euros("20")}}}};
    balance.Totals = balance.Clients[0].Euros;
    balance.Totals += balance.Clients[1].Euros;
    return balance;
}

// The contrast of a colour with white, as the accessibility guidelines count it: 1 (none) to 21.
double ContrastWithWhite(const QColor& Colour) {
    // Undoes the gamma coding of one sRGB channel, given from 0 to 1, because luminance is a
    // weighted sum of linear light.
    const auto linear = [](double C) {
        return C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(Colour.redF()) + 0.7152 * linear(Colour.greenF()) + 0.0722 * linear(Colour.blueF());
    // White has luminance 1, hence the 1.05 on top. Black gives 1.05 / 0.05 = 21 and white itself
    // gives 1.
    return 1.05 / (luminance + 0.05);
}

} // namespace

TEST_F(ChartsTest, EveryDebtorsColourStandsOutOnWhite) {
    // Ten debtors: the eight largest each in their own colour, the other two together.
    TAgedBalance balance;
    balance.AsAt = EncodeDate(2021, 6, 1);
    for (int i = 0; i < 10; ++i) {
        // The first amounts fall from 1000 to 100 euros and each client has 50 more, so the totals
        // run from 1050 down to 150 without a tie. All share one name, so only the codes 0110 to
        // 0119 tell them apart.
        balance.Clients.push_back(
            {"01" + std::to_string(10 + i),
             "<b>X</b>\x1b[2J =1+1",
             false,
             {{TMoney::FromCents(10000 * (10 - i)), Euros("50"), TMoney(), TMoney(), TMoney(), TMoney()}}});
        balance.Totals += balance.Clients.back().Euros;
    }
    const std::unique_ptr<QChart> chart = AgedBalanceChart(balance);
    ASSERT_EQ(chart->series().size(), 1);
    const auto* series = qobject_cast<QStackedBarSeries*>(chart->series().front());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 9);
    std::set<QRgb> colours;
    for (QBarSet* set : series->barSets()) {
        SCOPED_TRACE(set->color().name().toStdString());
        // The level the guidelines ask of text: a bar, its legend marker and the slices beside it read.
        EXPECT_GE(ContrastWithWhite(set->color()), 4.5);
        colours.insert(set->color().rgb());
    }
    // The set keeps equal colours once, so nine entries for nine bar sets prove that no two share
    // a colour.
    EXPECT_EQ(colours.size(), 9u);
}

TEST_F(ChartsTest, TheSituationHistoryIsWrittenAsPngAndSvg) {
    LoadLedger({{"0123", {{"FA10001", "partiel", "15/03/2016", "1000", {{"1", "10/05/2017", "400"}}}}}});
    THistoriqueSituations history(*fStore, Output());
    history.Run();
    const std::unique_ptr<QChart> chart = SituationHistoryChart(history);
    const std::string svg = WriteBoth(*chart);
    for (const char* text : {"Historique des situations", "Mois", "Encours (euros)", "03/2016"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
}

TEST_F(ChartsTest, TheAgedBalanceIsWrittenAsPngAndSvg) {
    const std::unique_ptr<QChart> chart = AgedBalanceChart(TwoDebtors());
    const std::string svg = WriteBoth(*chart);
    for (const char* text : {"Balance agee au 01/06/2021", "Retard depuis l'echeance", "Reste du (euros)",
                             "plus de 90 j", "date illisible", "0101 CENTRE"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
}

TEST_F(ChartsTest, AmountsAllEqualStillGetTheirAxis) {
    LoadLedger({{"0123", {{"FA10001", "due", "15/03/2016", "1000"}}}});
    // The first range ends before the invoice's date and the second starts after it with no
    // payment made, so the amount owed does not vary within either one.
    for (const TMonthRange range : {TMonthRange{{2010, 1}, {2010, 6}}, TMonthRange{{2017, 1}, {2017, 6}}}) {
        THistoriqueSituations history(*fStore, Output(), range);
        history.Run();
        const std::string svg = WriteBoth(*SituationHistoryChart(history));
        EXPECT_NE(svg.find("Encours (euros)"), std::string::npos) << range.First.Year;
    }
    TAgedBalance nothing;
    EXPECT_NE(WriteBoth(*AgedBalanceChart(nothing)).find("Reste du (euros)"), std::string::npos);
}

TEST_F(ChartsTest, AnotherExtensionWritesNothing) {
    const std::unique_ptr<QChart> chart = AgedBalanceChart(TwoDebtors());
    EXPECT_FALSE(WriteChart(*chart, "chart.jpg"));
    EXPECT_FALSE(std::filesystem::exists("chart.jpg"));
    EXPECT_EQ(fMessages.Errors().size(), 1u);
}

// A chart is written whole or not at all: a failed write, in either format, leaves the earlier file.
TEST_F(ChartsTest, AChartThatCannotBeWrittenLeavesTheEarlierFileAsItWas) {
    const std::unique_ptr<QChart> chart = AgedBalanceChart(TwoDebtors());
    for (const char* name : {"chart.png", "chart.svg"}) {
        SCOPED_TRACE(name);
        fMessages.Clear();
        WriteWholeFile(name, "earlier chart");
        {
            // The limit holds for the whole process, so its scope closes before the checks below.
            // At 100 bytes it still leaves room for the 13 bytes of the earlier file.
            const TScopedFileSizeLimit fullDisk(100);
            EXPECT_FALSE(WriteChart(*chart, name));
        }
        EXPECT_EQ(ReadWholeFile(name), "earlier chart");
        EXPECT_FALSE(std::filesystem::exists(std::string(name) + ".tmp"));
        ASSERT_EQ(fMessages.Errors().size(), 1u);
        EXPECT_TRUE(fMessages.Errors()[0].starts_with("Graphique : ecriture impossible :"))
            << fMessages.Errors()[0];
    }
    // Here the folder does not exist, so the failure needs no size limit.
    EXPECT_FALSE(WriteChart(*chart, "absent/chart.svg"));
}
