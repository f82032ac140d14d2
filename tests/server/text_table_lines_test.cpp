#include "tools/text_table_lines.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::vector<std::string>> Table = {
    {"code", "societe", "total"},
    {"0101", "PHARMACIE DE L'ÉTOILE", "1750,4"},
    {"", "FCFA", "1 148 187"},
    {"TOTAL", "", "2"},
};

} // namespace

TEST(TextTableLinesTest, ColumnsAlignByCharactersTextsLeftAmountsRight) {
    EXPECT_EQ(AlignedLines(Table, 2), (std::vector<std::string>{
                                          "code   societe                    total",
                                          "0101   PHARMACIE DE L'ÉTOILE     1750,4",
                                          "       FCFA                   1 148 187",
                                          "TOTAL                                 2",
                                      }));
}

TEST(TextTableLinesTest, CsvQuotesOnlyTheFieldsThatNeedIt) {
    EXPECT_EQ(CsvLines({{"a;b", "say \"hi\"", "line\nbreak", "1750,4", ""}}),
              (std::vector<std::string>{"\"a;b\";\"say \"\"hi\"\"\";\"line\nbreak\";1750,4;"}));
    EXPECT_EQ(CsvLines(Table).front(), "code;societe;total");
}
