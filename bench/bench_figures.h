#pragma once
// The figures a benchmark run prints: one line per figure, and, when a second run is given, its
// figures beside them with how many times better the first run is.
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct TFigure {
    std::string Name;
    // Nothing when the figure could not be measured (the Note says why).
    std::optional<double> Value;
    std::string Unit;
    std::string Note;
    // Rates are better high; times, memory and losses low.
    bool HigherIsBetter = false;
};
using TFigures = std::vector<TFigure>;

// Milliseconds of a steady-clock duration.
template <typename Duration> double Ms(Duration Elapsed) {
    return std::chrono::duration<double, std::milli>(Elapsed).count();
}

// The value below which Fraction of the sorted samples lie (0.5: the median); nothing for no sample.
std::optional<double> Quantile(std::vector<double> Samples, double Fraction);

// A figure's number: three significant digits at least, never a long tail of decimals.
std::string FormatNumber(double Value);

// Runs hold the same names in the same order. Each figure is the median of the runs that measured
// it, its note the first run's with the range of the runs (or why none measured it).
TFigures MedianOfRuns(const std::vector<TFigures>& Runs);

void PrintFigures(std::ostream& Out, const TFigures& Figures);
// Figures and Reference hold the same names in the same order.
void PrintFiguresSideBySide(std::ostream& Out, const TFigures& Figures, const TFigures& Reference,
                            const std::string& FirstTitle, const std::string& ReferenceTitle);
