#include "text_table_lines.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "lprintable_line.h"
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

// A spreadsheet reads a cell starting with one of these as a formula, or drops the tab or carriage
// return and reads what follows as one.
bool ReadAsFormula(const std::string& Text) {
    return !Text.empty() && std::string_view("=+-@\t\r").find(Text.front()) != std::string_view::npos;
}

// The usual leading apostrophe makes a spreadsheet show such a cell as text; a number we wrote
// ourselves keeps its sign and stays a number.
std::string CsvField(const std::string& Text, bool OurNumber) {
    const std::string shown = PrintableLine((ReadAsFormula(Text) && !OurNumber ? "'" : "") + Text);
    if (shown.find_first_of(";\"") == std::string::npos) {
        return shown;
    }
    std::string quoted = "\"";
    for (const char c : shown) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + '"';
}

} // namespace

std::vector<std::string> AlignedLines(const std::vector<std::vector<std::string>>& Table,
                                      size_t LeftColumns) {
    // Measured as they will show: a line break or an escape sequence in a cell takes its escaped
    // width, and leaves the table's lines as they are.
    std::vector<std::vector<std::string>> shown = Table;
    std::vector<size_t> widths;
    for (std::vector<std::string>& row : shown) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t column = 0; column < row.size(); ++column) {
            row[column] = PrintableLine(row[column]);
            widths[column] = std::max(widths[column], CharacterCount(row[column]));
        }
    }
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : shown) {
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

std::vector<std::string> CsvLines(const std::vector<std::vector<std::string>>& Table, size_t TextColumns) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : Table) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column) {
            line += (column == 0 ? "" : ";") + CsvField(row[column], column >= TextColumns);
        }
        lines.push_back(line);
    }
    return lines;
}
