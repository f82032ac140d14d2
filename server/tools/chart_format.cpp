#include "chart_format.h"

#include <algorithm>
#include <cctype>

std::optional<EChartFormat> ChartFormatOf(const std::string& FileName) {
    // The extension of the file's own name: a dot in a folder's name does not count.
    const size_t slash = FileName.rfind('/');
    const size_t dot = FileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = FileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return EChartFormat::Png;
    }
    if (extension == "svg") {
        return EChartFormat::Svg;
    }
    return std::nullopt;
}
