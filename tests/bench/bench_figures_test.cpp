/*
 * Checks how the figures of several benchmark runs merge into medians, and how figures of unequal
 * name length are printed in line.
 */
#include "bench_figures.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(BenchFigures, EachFigureOfSeveralRunsIsTheMedianOfTheRunsThatMeasuredIt) {
    const auto run = [](std::optional<double> Start, std::optional<double> Grid) {
        return TFigures{{"start", Start, "ms", "", false}, {"grid", Grid, "ms", "200 requests", false}};
    };
    const TFigures medians =
        MedianOfRuns({run(500, 40), run(300, std::nullopt), run(400, 20), run(450, std::nullopt)});
    // Sorted, the starts are 300, 400, 450 and 500: with an even count the lower middle value is
    // taken, not the mean of 425.
    EXPECT_EQ(medians[0].Value, 400);
    EXPECT_EQ(medians[0].Note, "median of 4 runs, 300 to 500");
    EXPECT_EQ(medians[1].Value, 20);
    EXPECT_EQ(medians[1].Note, "median of 2 runs, 20 to 40; 200 requests");

    // A figure that no run measured stays without a value instead of becoming zero.
    const TFigures unmeasured = MedianOfRuns({run(std::nullopt, 1), run(std::nullopt, 2)});
    EXPECT_FALSE(unmeasured[0].Value);
}

TEST(BenchFigures, EveryValueStartsInOneColumnHoweverLongTheNames) {
    const TFigures figures = {{"short", 1.5, "ms", "", false},
                              {"DETTECLIENT while 20 browsers poll the grid at most", 28.5, "ms", "", false}};
    std::ostringstream printed;
    PrintFigures(printed, figures);
    const std::string text = printed.str();
    const size_t secondLine = text.find('\n') + 1;
    // Subtracting the second line's offset turns a position in the text into a column.
    EXPECT_EQ(text.find("1.50 ms"), text.find("28.5 ms", secondLine) - secondLine) << text;
}
