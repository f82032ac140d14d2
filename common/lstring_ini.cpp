// What a line of an INI file is, and how its section name, key and value are cut out of it.
#include <string>

#include "lstring_manager_unit.h"

// Only blanks are trimmed: a line that starts with a tab is never a header, a comment or a blank
// line. A # has no special meaning.
std::string TStringManager::IniLineGetType(const std::string& ST) const {
    const std::string t = MonTrim(ST, ' ');
    if (BeginsBy(t, "[") && EndsBy(t, "]")) {
        return "section";
    }
    if (BeginsBy(t, "'") || BeginsBy(t, ";") || t.empty()) {
        return "comment";
    }
    if (ST.find('=') != std::string::npos) {
        return "keyvalue";
    }
    return "error";
}

std::string TStringManager::IniLineGetSection(const std::string& ST) const {
    const size_t open = ST.find('[');
    const size_t close = ST.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return "";
    }
    return ST.substr(open + 1, close - open - 1);
}

std::string TStringManager::IniLineGetKey(const std::string& ST) const {
    const size_t equal = ST.find('=');
    return equal == std::string::npos ? "" : ST.substr(0, equal);
}

std::string TStringManager::IniLineGetValue(const std::string& ST) const {
    return GetField(ST, 2, '=');
}
