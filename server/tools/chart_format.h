#pragma once
// The file formats a chart is written in, told by the file name's extension whatever its case.
#include <optional>
#include <string>

enum class EChartFormat { Png, Svg };

// Nothing for a name without the extension png or svg.
std::optional<EChartFormat> ChartFormatOf(const std::string& FileName);
