#include "text_table_lines.h"

#include <algorithm>
#include <optional>

#include "lutf8.h"

namespace {

constexpr const char* ColumnGap = "  ";

// A byte that does not start a well-formed character counts as one, as a terminal shows it.
size_t CharacterCount(const std::string& Text) {
    size_t count = 0;
    for (size_t pos = 0; pos < Text.size(); ++count) {
        const std::optional<TUtf8Char> character = DecodeUtf8(Text, pos);
        pos += character ? character->Length : 1;
    }
    return count;
}

std::string CsvField(const std::string& Text) {
    if (Text.find_first_of(";\"\r\n") == std::string::npos) {
        return Text;
    }
    std::string quoted = "\"";
    for (const char c : Text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + '"';
}

} // namespace

std::vector<std::string> AlignedLines(const std::vector<std::vector<std::string>>& Table,
                                      size_t LeftColumns) {
    std::vector<size_t> widths;
    for (const std::vector<std::string>& row : Table) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], CharacterCount(row[column]));
        }
    }
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : Table) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column) {
            const std::string padding(widths[column] - CharacterCount(row[column]), ' ');
            line += (column == 0 ? "" : ColumnGap) +
                    (column < LeftColumns ? row[column] + padding : padding + row[column]);
        }
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
}

std::vector<std::string> CsvLines(const std::vector<std::vector<std::string>>& Table) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : Table) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column) {
            line += (column == 0 ? "" : ";") + CsvField(row[column]);
        }
        lines.push_back(line);
    }
    return lines;
}
