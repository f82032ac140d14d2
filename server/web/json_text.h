#pragma once
// The JSON the web service answers, written by hand so that every byte is ours to choose: texts
// escaped whole (markup, line breaks and control bytes as escapes, bytes that are not UTF-8 as
// U+FFFD), amounts as numbers written from their exact decimal text, dates as ISO 8601.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text as a JSON string, quotes included. '<', '>' and '&' are escaped too, so that no answer ever
// holds markup, even read as something else than JSON.
std::string JsonString(std::string_view Text);

// An amount as the ledger and the replies write it ("1 750,25", "275,3", "-12.5") as a JSON number
// with the same digits ("1750.25"); null when the text is not an amount. The one place amounts are
// turned into JSON.
std::string JsonMoney(std::string_view AmountText);
// An amount of a request, given as a JSON number, as the decimal text the commands take ("50,25");
// none when it is not a number or has more than two decimals.
std::optional<std::string> MoneyFromJson(double Amount);

// A date jj/mm/aaaa as "aaaa-mm-jj"; null when it is not such a date.
std::string JsonDate(std::string_view FrenchDate);
// A date aaaa-mm-jj as jj/mm/aaaa; none when it is not a real day written so.
std::optional<std::string> FrenchDateFromIso(std::string_view IsoDate);

using TJsonMembers = std::vector<std::pair<std::string, std::string>>;
// {"name": value, ...}, each value already JSON.
std::string JsonObject(const TJsonMembers& Members);
// [value, ...], each value already JSON.
std::string JsonArray(const std::vector<std::string>& Values);
// {"erreur": Text}
std::string JsonError(std::string_view Text);
