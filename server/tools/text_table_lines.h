#pragma once
// A table of texts (header row first) written as lines for a terminal or for a spreadsheet.
#include <cstddef>
#include <string>
#include <vector>

// Each cell is written as PrintableLine gives it, so that one row stays one line.

// Columns padded to their widest cell, counted in characters of UTF-8, and two blanks apart: the
// first LeftColumns on the left, the others on the right as amounts are; no blank ends a line.
std::vector<std::string> AlignedLines(const std::vector<std::vector<std::string>>& Table, size_t LeftColumns);
// CSV as spreadsheets read it: fields separated by ";" (the amounts keep their decimal comma), a field
// holding ";" or a double quote quoted with its double quotes doubled (RFC 4180). The first
// TextColumns hold text from outside: a cell there starting with "=", "+", "-", "@", a tab or a
// carriage return gets a leading apostrophe, so that it is never taken for a formula. The other
// columns hold the numbers we wrote, written as they are.
std::vector<std::string> CsvLines(const std::vector<std::vector<std::string>>& Table, size_t TextColumns);
