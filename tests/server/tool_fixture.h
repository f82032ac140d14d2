#pragma once
// An operator tool over a ledger written from a short literal: the lines it writes and the times it
// let pending events through are kept for the test.
#include <functional>
#include <string>
#include <vector>

#include "server/server_fixture.h"
#include "tools/tool_output.h"

class TToolFixture : public TServerFixture {
protected:
    TToolOutput Output() {
        return {.WriteLine = [this](const std::string& Line) { fLines.push_back(Line); },
                .Console = fConsole,
                .ProcessEvents =
                    [this] {
                        ++fYields;
                        if (fOnYield) {
                            fOnYield();
                        }
                    }};
    }

    // The ledger text without the first line that is exactly Line (indentation included): a
    // record that lost one of its elements.
    static std::string Without(std::string Xml, const std::string& Line) {
        const size_t at = Xml.find(Line + "\n");
        EXPECT_NE(at, std::string::npos) << Line;
        return at == std::string::npos ? Xml : Xml.erase(at, Line.size() + 1);
    }

    std::vector<std::string> fLines;
    int fYields = 0;
    // Runs at every yield: what a request served meanwhile would do.
    std::function<void()> fOnYield;
};
