#pragma once
// A table of texts (header row first) written as lines for a terminal or for a spreadsheet.
#include <cstddef>
#include <string>
#include <vector>

// Columns padded to their widest cell, counted in characters of UTF-8, and two blanks apart: the
// first LeftColumns on the left, the others on the right as amounts are; no blank ends a line.
std::vector<std::string> AlignedLines(const std::vector<std::vector<std::string>>& Table, size_t LeftColumns);
// Fields separated by ";" (the amounts keep their decimal comma), a field holding ";", a double
// quote or a line break quoted with its double quotes doubled.
std::vector<std::string> CsvLines(const std::vector<std::vector<std::string>>& Table);
