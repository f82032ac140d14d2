#pragma once
// What a stranger's request, a careless entry or a damaged client base puts where a name or a note
// is expected: every output of outside text is tested with each of them.
#include <string>
#include <vector>

inline const std::vector<std::string>& HostileTexts() {
    static const std::vector<std::string> texts = {
        "<b>X</b>",
        "<img src=\"/x.png\"><font color=\"red\">Y</font>",
        "x\n-- 16/12/2026 05:00:00 --",
        "=1+1",
        "\x01\x1b[31mROUGE",
    };
    return texts;
}
