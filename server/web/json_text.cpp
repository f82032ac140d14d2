/*
 * Converts texts, amounts and dates between the program's French forms and JSON. The functions
 * that write JSON return finished fragments, which JsonObject and JsonArray join without looking
 * inside, so a raw text must go through JsonString first. An amount or date that cannot be written
 * becomes the JSON word null, while the two functions that read a request's values return nullopt,
 * which lets the caller refuse them.
 */
#include "json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "lformat_unit.h"
#include "lutf8.h"

namespace {

void AppendEscaped(std::string& Out, char32_t Code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(Code));
    Out += escape;
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool AllDigits(std::string_view Text) {
    // Empty text is refused, which is how JsonMoney turns down "12," and ",5".
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit);
}

} // namespace

std::string JsonString(std::string_view Text) {
    std::string out = "\"";
    out.reserve(Text.size() + 2);
    size_t pos = 0;
    while (pos < Text.size()) {
        const std::optional<TUtf8Char> character = DecodeUtf8(Text, pos);
        if (!character) {
            out += ReplacementCharacter;
            // Only one byte is skipped, so decoding picks up again at the next valid character and
            // a bad byte does not swallow the text after it.
            ++pos;
            continue;
        }
        const char32_t code = character->Code;
        switch (code) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Control characters, markup, and the two line separators JavaScript reads as line ends.
            if (code < 0x20 || code == 0x7f || code == '<' || code == '>' || code == '&' || code == 0x2028 ||
                code == 0x2029) {
                AppendEscaped(out, code);
            } else {
                out.append(Text.substr(pos, character->Length));
            }
        }
        pos += character->Length;
    }
    return out + "\"";
}

std::string JsonMoney(std::string_view AmountText) {
    std::string digits;
    for (const char c : AmountText) {
        if (c != ' ') {
            // "1 750,25" becomes "1750.25" here. A text with both marks, such as "1.234,5",
            // becomes "1.234.5"; its fraction "234.5" is not all digits and the result is null.
            digits += c == ',' ? '.' : c;
        }
    }
    const bool negative = digits.starts_with('-');
    std::string_view number(digits);
    number.remove_prefix(negative ? 1 : 0);
    const size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : number.substr(point + 1);
    if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction))) {
        return "null";
    }
    // JSON allows no leading zeros: "007" becomes "7", and "000" keeps its last digit.
    while (whole.size() > 1 && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    // A zero loses its minus sign, so "-0,00" gives 0.00.
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string_view::npos;
    std::string json = (negative && !zero ? "-" : "") + std::string(whole);
    if (!fraction.empty()) {
        json += "." + std::string(fraction);
    }
    return json;
}

std::optional<std::string> MoneyFromJson(double Amount) {
    if (!std::isfinite(Amount)) {
        return std::nullopt;
    }
    // The shortest text that reads back as the same double: the digits the sender wrote.
    std::array<char, 64> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), Amount, std::chars_format::fixed);
    // The fixed form of a huge amount, such as 1e300, does not fit in the 64 characters and is
    // refused.
    if (error != std::errc()) {
        return std::nullopt;
    }
    std::string decimal(text.data(), end);
    const size_t point = decimal.find('.');
    if (point != std::string::npos) {
        // 50.25 has two digits after the point and becomes "50,25"; 0.125 has three and is refused
        // rather than rounded. A whole amount has no point and stays as it is.
        if (decimal.size() - point - 1 > 2) {
            return std::nullopt;
        }
        decimal[point] = ',';
    }
    return decimal;
}

std::string JsonDate(std::string_view FrenchDate) {
    // The length is tested first, so the indexes and substr calls stay inside the text. Only the
    // form is checked, not the calendar: "05/03/2024" gives "2024-03-05".
    if (FrenchDate.size() != 10 || FrenchDate[2] != '/' || FrenchDate[5] != '/' ||
        !AllDigits(FrenchDate.substr(0, 2)) || !AllDigits(FrenchDate.substr(3, 2)) ||
        !AllDigits(FrenchDate.substr(6, 4))) {
        return "null";
    }
    return "\"" + std::string(FrenchDate.substr(6, 4)) + "-" + std::string(FrenchDate.substr(3, 2)) + "-" +
           std::string(FrenchDate.substr(0, 2)) + "\"";
}

std::optional<std::string> FrenchDateFromIso(std::string_view IsoDate) {
    if (IsoDate.size() != 10 || IsoDate[4] != '-' || IsoDate[7] != '-' || !AllDigits(IsoDate.substr(0, 4)) ||
        !AllDigits(IsoDate.substr(5, 2)) || !AllDigits(IsoDate.substr(8, 2))) {
        return std::nullopt;
    }
    const std::string french = std::string(IsoDate.substr(8, 2)) + "/" + std::string(IsoDate.substr(5, 2)) +
                               "/" + std::string(IsoDate.substr(0, 4));
    // 31/02 and the like are not days.
    const std::optional<TDateTime> day = TryStrToDate(french);
    // Writing the day back and comparing also refuses a date that the parser would read as a
    // different day.
    if (!day || DateToStr(*day) != french) {
        return std::nullopt;
    }
    return french;
}

std::string JsonObject(const TJsonMembers& Members) {
    std::string out = "{";
    for (const auto& [name, value] : Members) {
        // A size above 1 means a member already follows the brace, so a comma is due. Members keep
        // their order, and a repeated name is written twice.
        if (out.size() > 1) {
            out += ',';
        }
        out += JsonString(name) + ':' + value;
    }
    return out + "}";
}

std::string JsonArray(const std::vector<std::string>& Values) {
    std::string out = "[";
    for (const std::string& value : Values) {
        if (out.size() > 1) {
            out += ',';
        }
        out += value;
    }
    return out + "]";
}

std::string JsonError(std::string_view Text) {
    return JsonObject({{"erreur", JsonString(Text)}});
}
