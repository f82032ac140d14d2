#pragma once
// A window showing a chart, with the table of its figures above it when there is one. Opened by a
// button of the main window, which owns it; it goes when closed.
#include <QChart>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

struct TChartWindowContent {
    QString Title;
    // The first row is the header; none: the chart alone.
    std::vector<std::vector<std::string>> Rows;
    std::unique_ptr<QChart> Chart;
};

class TChartWindow : public QWidget {
public:
    TChartWindow(TChartWindowContent Content, QWidget* Owner);
};
