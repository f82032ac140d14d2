#pragma once
// CSV read back as spreadsheets read it, to check what the tools write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Reads CSV as spreadsheets do (RFC 4180 with ";" between fields): a record per line, quotes around
// a field, doubled inside it.
inline std::vector<std::vector<std::string>> ReadCsv(const std::vector<std::string>& Lines) {
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Lines) {
        std::vector<std::string> record(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                record.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ';' && !quoted) {
                record.emplace_back();
            } else {
                record.back() += c;
            }
        }
        EXPECT_FALSE(quoted) << line;
        records.push_back(record);
    }
    return records;
}
