#pragma once
// The charts of the operator's figures, built from the tools' data, shown in a window or written to
// a file. Qt Charts draws with the widgets' graphics scene, so a chart needs the application object
// of the widgets even when it is only written to a file (the offscreen platform needs no display).
#include <QSize>
#include <memory>
#include <string>

class QChart;
class THistoriqueSituations;
struct TAgedBalance;

// The month-end outstanding amount as one line over the months of the history.
std::unique_ptr<QChart> SituationHistoryChart(const THistoriqueSituations& History);
// One stacked bar per age column: the largest debtors each in their own colour, the rest together.
std::unique_ptr<QChart> AgedBalanceChart(const TAgedBalance& Balance);

inline constexpr QSize ChartFileSize{1000, 600};

// Writes the chart to FileName as PNG or SVG, chosen by its extension, at Size, whole or not at all
// (a temporary file renamed over FileName once complete); false, with an error in the trace, for
// another extension or a file that cannot be written, and then an earlier FileName is left as it was.
bool WriteChart(QChart& Chart, const std::string& FileName, QSize Size = ChartFileSize);
