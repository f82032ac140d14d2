/*
 * Turns samples into figures and figures into aligned text. Quantile reduces a list of samples to
 * one value, MedianOfRuns uses it to merge several runs into one list, and the two print functions
 * write such a list with FormatNumber for the numbers. Lists are matched by position, not by name,
 * and a figure without a value is carried along and printed as "-".
 */
#include "bench_figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

constexpr int ValueWidth = 18;

// The longest name of Figures and a blank: every value starts in one column.
int NameWidth(const TFigures& Figures) {
    size_t longest = 0;
    for (const TFigure& figure : Figures) {
        longest = std::max(longest, figure.Name.size());
    }
    return static_cast<int>(longest) + 1;
}

std::string Value(const TFigure& Figure) {
    return Figure.Value ? FormatNumber(*Figure.Value) + " " + Figure.Unit : "-";
}

// How many times better the first figure is than the reference: above 1 the first run wins.
std::string Ratio(const TFigure& First, const TFigure& Reference) {
    // A zero or negative value on either side has no meaningful ratio, and zero could end up as
    // the divisor.
    if (!First.Value || !Reference.Value || *First.Value <= 0 || *Reference.Value <= 0) {
        return "-";
    }
    // The division is turned round for figures that are better low: 20 ms against 50 ms gives 50 /
    // 20, "2.5x", and 200 replies/s against 100 gives "2.0x".
    const double ratio =
        First.HigherIsBetter ? *First.Value / *Reference.Value : *Reference.Value / *First.Value;
    std::ostringstream text;
    text << std::fixed << std::setprecision(ratio >= 10 ? 0 : 1) << ratio << "x";
    return text.str();
}

} // namespace

std::string FormatNumber(double Value) {
    std::ostringstream text;
    // Whole numbers get no decimals: 7 gives "7", 123.4 "123", 12.34 "12.3" and 1.234 "1.23".
    text << std::fixed
         << std::setprecision(Value >= 100 || Value == std::floor(Value) ? 0
                              : Value >= 10                              ? 1
                                                                         : 2)
         << Value;
    return text.str();
}

std::optional<double> Quantile(std::vector<double> Samples, double Fraction) {
    if (Samples.empty()) {
        return std::nullopt;
    }
    std::sort(Samples.begin(), Samples.end());
    // Nearest rank, counted from 1, so the result is a real sample and never an average: 0.5 of
    // five samples gives rank 3, of four rank 2. The clamp keeps a Fraction of 0 on the first
    // sample.
    const auto rank = static_cast<size_t>(std::ceil(Fraction * static_cast<double>(Samples.size())));
    return Samples[std::clamp<size_t>(rank, 1, Samples.size()) - 1];
}

TFigures MedianOfRuns(const std::vector<TFigures>& Runs) {
    // Runs must hold at least one run. Names, units and notes come from the first.
    TFigures medians = Runs.front();
    for (size_t i = 0; i < medians.size(); ++i) {
        std::vector<double> values;
        for (const TFigures& run : Runs) {
            if (run[i].Value) {
                values.push_back(*run[i].Value);
            }
        }
        TFigure& figure = medians[i];
        figure.Value = Quantile(values, 0.5);
        if (!values.empty()) {
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            // Values 10, 12 and 14 give "median of 3 runs, 10 to 14", then the first run's note if
            // it has one.
            figure.Note = "median of " + std::to_string(values.size()) + " runs, " + FormatNumber(*low) +
                          " to " + FormatNumber(*high) + (figure.Note.empty() ? "" : "; " + figure.Note);
        }
    }
    return medians;
}

void PrintFigures(std::ostream& Out, const TFigures& Figures) {
    const int nameWidth = NameWidth(Figures);
    for (const TFigure& figure : Figures) {
        Out << std::left << std::setw(nameWidth) << figure.Name << std::setw(ValueWidth) << Value(figure)
            << figure.Note << "\n";
    }
}

void PrintFiguresSideBySide(std::ostream& Out, const TFigures& Figures, const TFigures& Reference,
                            const std::string& FirstTitle, const std::string& ReferenceTitle) {
    const int nameWidth = NameWidth(Figures);
    // setw holds for the next output only, so it is repeated for each column, while left stays set
    // on the stream.
    Out << std::left << std::setw(nameWidth) << "" << std::setw(ValueWidth) << FirstTitle
        << std::setw(ValueWidth) << ReferenceTitle << "times better\n";
    for (size_t i = 0; i < Figures.size(); ++i) {
        const TFigure& figure = Figures[i];
        const TFigure& reference = Reference[i];
        Out << std::left << std::setw(nameWidth) << figure.Name << std::setw(ValueWidth) << Value(figure)
            << std::setw(ValueWidth) << Value(reference) << std::setw(14) << Ratio(figure, reference)
            << figure.Note << (reference.Note.empty() ? "" : " | reference: " + reference.Note) << "\n";
    }
}
