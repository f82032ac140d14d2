// Text from outside shown by the windows and the charts: always as the text it is, never as markup
// that draws a large red message or loads a local picture in front of the operator.
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "chart_window.h"
#include "charts.h"
#include "lformat_unit.h"
#include "lprintable_line.h"
#include "main_window.h"
#include "notice_box.h"
#include "reports/balance_agee.h"
#include "reports/balance_agee_table.h"
#include "support/captured_messages.h"
#include "support/hostile_texts.h"
#include "support/money.h"
#include "support/offscreen_application.h"
#include "trace_window.h"
#include "ui_text.h"

namespace {

class OutsideTextTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { OffscreenApplication(); }

    static void ExpectShownAsText(const QLabel* Label, const std::string& Text) {
        ASSERT_NE(Label, nullptr);
        EXPECT_EQ(Label->textFormat(), Qt::PlainText) << Label->objectName().toStdString();
        EXPECT_EQ(Label->text(), ToQString(Text));
    }

    // A debtor whose company is the text, as the client base gave it.
    TAgedBalance Balance() const {
        TAgedBalance balance;
        balance.AsAt = EncodeDate(2021, 6, 1);
        balance.Clients = {
            {"0101", GetParam(), false, {{TMoney(), Euros("500"), TMoney(), TMoney(), TMoney(), TMoney()}}}};
        balance.Totals = balance.Clients[0].Euros;
        return balance;
    }
    // The legend of the debtor, as the chart must show it.
    std::string Legend() const { return PrintableLine("0101 " + GetParam()); }

    TCapturedMessages fMessages;
};

// The texts drawn in a chart's scene, as a reader sees them.
std::vector<std::string> DrawnTexts(const QGraphicsScene& Scene) {
    std::vector<std::string> texts;
    for (const QGraphicsItem* item : Scene.items()) {
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item)) {
            texts.push_back(text->toPlainText().toStdString());
        }
    }
    return texts;
}

} // namespace

TEST_P(OutsideTextTest, TheBoxOfErrorsAndNoticesShowsItAsText) {
    TNoticeBox notices;
    notices.Notify("Error", GetParam());
    ASSERT_NE(notices.Box(), nullptr);
    ExpectShownAsText(notices.Box()->findChild<QLabel*>("qt_msgbox_label"), GetParam());
}

TEST_P(OutsideTextTest, TheLabelsOfBothWindowsShowItAsText) {
    TKestruneConsole console;
    console.Label1.Caption = console.Label2.Caption = console.RefusedLabel.Caption = GetParam();
    TMainWindow window(console, {});
    for (const char* name : {"Label1", "Label2", "RefusedLabel"}) {
        ExpectShownAsText(window.findChild<QLabel*>(name), GetParam());
    }
    TTrace_Form trace;
    trace.Labels.fill(GetParam());
    TTraceWindow traceWindow(trace);
    for (const QLabel* label : traceWindow.findChildren<QLabel*>()) {
        ExpectShownAsText(label, GetParam());
    }
}

TEST_P(OutsideTextTest, TheAgedBalanceWindowShowsItAsTextInItsTableAndItsLegend) {
    TChartWindow window({"Balance", BalanceAgeeTable(Balance()), AgedBalanceChart(Balance())}, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QTableWidget*>("Figures")->item(0, 1)->text(), ToQString(GetParam()));
    const auto* view = window.findChild<QChartView*>("Chart");
    ASSERT_NE(view, nullptr);
    // A legend too long for its place is cut short with an ellipsis.
    const std::vector<std::string> drawn = DrawnTexts(*view->scene());
    const auto isLegend = [this](const std::string& Text) {
        return Text == Legend() ||
               (Text.ends_with("...") && Legend().starts_with(Text.substr(0, Text.size() - 3)));
    };
    EXPECT_NE(std::find_if(drawn.begin(), drawn.end(), isLegend), drawn.end())
        << testing::PrintToString(drawn);
}

// A strict XML reader takes the file, and finds the legend as its text and no picture.
TEST_P(OutsideTextTest, TheSvgChartIsWellFormedAndHoldsItAsText) {
    ASSERT_TRUE(WriteChart(*AgedBalanceChart(Balance()), "chart.svg"));
    pugi::xml_document svg;
    const pugi::xml_parse_result parsed = svg.load_file("chart.svg");
    ASSERT_TRUE(parsed) << parsed.description();
    EXPECT_STREQ(svg.child("svg").child_value("title"), "Balance agee au 01/06/2021");
    EXPECT_TRUE(svg.select_nodes("//*[local-name()='image']").empty());
    std::vector<std::string> texts;
    for (const pugi::xpath_node& text : svg.select_nodes("//*[local-name()='text']")) {
        texts.push_back(text.node().text().get());
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), Legend()), texts.end()) << testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(Hostile, OutsideTextTest, testing::ValuesIn(HostileTexts()));
