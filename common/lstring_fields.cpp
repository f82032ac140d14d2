// Field lists, the backslash escape of ledger paths, and the plain string primitives of SM.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

TStringManager SM;

namespace {

constexpr char EscapeChar = '\\';

// The text of field Pos. With Escapes, a backslash escapes the byte after it: a separator so escaped
// is not a boundary, and an escaped backslash escapes nothing, so "\\" before a separator leaves it a
// boundary.
std::string FieldAt(const std::string& Line, int Pos, char Sep, bool Escapes) {
    int current = 1;
    size_t begin = 0;
    bool escaped = false;
    for (size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        const bool boundary = c == Sep && !escaped;
        escaped = Escapes && c == EscapeChar && !escaped;
        if (boundary) {
            if (current == Pos) {
                return Line.substr(begin, i - begin);
            }
            ++current;
            begin = i + 1;
        }
    }
    return current == Pos ? Line.substr(begin) : std::string();
}

} // namespace

std::string TrimBlanksAndControls(const std::string& Text) {
    const auto isKept = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    size_t first = 0;
    size_t last = Text.size();
    while (first < last && !isKept(Text[first])) {
        ++first;
    }
    while (last > first && !isKept(Text[last - 1])) {
        --last;
    }
    return Text.substr(first, last - first);
}

int TStringManager::FieldCount(const std::string& Line, char Sep) const {
    if (Line.empty()) {
        return 0;
    }
    return static_cast<int>(std::count(Line.begin(), Line.end(), Sep)) + 1;
}

std::string TStringManager::GetField(const std::string& Line, int Pos, char Sep) const {
    return FieldAt(Line, Pos, Sep, false);
}

std::string TStringManager::GetFieldWithEscapeChars(const std::string& Line, int Pos, char Sep) const {
    return FieldAt(Line, Pos, Sep, true);
}

int TStringManager::GetFieldIndex(const std::string& Line, const std::string& Pattern, char Sep) const {
    if (Line.empty()) {
        return 0;
    }
    int index = 1;
    size_t start = 0;
    while (true) {
        const size_t end = Line.find(Sep, start);
        const size_t length = (end == std::string::npos ? Line.size() : end) - start;
        if (Line.compare(start, length, Pattern) == 0) {
            return index;
        }
        if (end == std::string::npos) {
            return 0;
        }
        start = end + 1;
        ++index;
    }
}

void TStringManager::FieldsToStringList(const std::string& AStr, char ASep,
                                        std::vector<std::string>* TheResult, int NbFieldsParLigne) const {
    if (TheResult == nullptr) {
        M.Error("TStringManager.FieldsToStringList:CREE LE STRINGLIST ABRUTI !! ");
        return;
    }
    TheResult->clear();
    if (AStr.empty()) {
        return;
    }
    std::string line;
    int counter = 0;
    for (char c : AStr) {
        if (c != ASep) {
            line += c;
        } else if (++counter < NbFieldsParLigne) {
            line += c;
        } else {
            TheResult->push_back(line);
            line.clear();
            counter = 0;
        }
    }
    TheResult->push_back(line);
}

std::string TStringManager::FieldsSupprimerVides(const std::string& AStr, char Sep) const {
    std::string result;
    const int count = FieldCount(AStr, Sep);
    for (int k = 1; k <= count; ++k) {
        const std::string field = GetField(AStr, k, Sep);
        if (field.empty()) {
            continue;
        }
        if (!result.empty()) {
            result += ';';
        }
        result += field;
    }
    return result;
}

int TStringManager::FindFirstMissingInteger(const std::string& AIntList) const {
    // The fields are compared as texts with the plain decimal form, so "01" does not hold 1.
    std::unordered_set<std::string> present;
    const int count = FieldCount(AIntList, ';');
    for (int k = 1; k <= count; ++k) {
        present.insert(GetField(AIntList, k, ';'));
    }
    int i = 1;
    while (i <= count && present.count(std::to_string(i)) != 0) {
        ++i;
    }
    return i;
}

std::string TStringManager::EscapeChars(const std::string& AStr, const std::string& TheChars) const {
    // Most texts hold none of the characters: the paths of every request go through here.
    if (AStr.find_first_of(TheChars) == std::string::npos) {
        return AStr;
    }
    std::string result = AStr;
    for (char c : TheChars) {
        result = MyReplace(result, std::string(1, c), std::string{EscapeChar, c});
    }
    return result;
}

std::string TStringManager::UnescapeChars(const std::string& AStr, const std::string& TheChars) const {
    if (AStr.find(EscapeChar) == std::string::npos) {
        return AStr;
    }
    std::string result = AStr;
    for (char c : TheChars) {
        result = MyReplace(result, std::string{EscapeChar, c}, std::string(1, c));
    }
    return result;
}

std::string TStringManager::SlashNToCR(const std::string& AString) const {
    return MyReplace(AString, "\\n", "\r\n");
}

std::string TStringManager::MyReplace(const std::string& TheSource, const std::string& ReplaceWhat,
                                      const std::string& ReplaceWith) const {
    if (ReplaceWhat.empty()) {
        return TheSource;
    }
    std::string result;
    size_t start = 0;
    for (size_t found = TheSource.find(ReplaceWhat); found != std::string::npos;
         found = TheSource.find(ReplaceWhat, start)) {
        result.append(TheSource, start, found - start);
        result += ReplaceWith;
        start = found + ReplaceWhat.size();
    }
    result.append(TheSource, start, std::string::npos);
    return result;
}

int TStringManager::MyStrPos(const std::string& SSch, const std::string& Ch) const {
    return MyStrPosN(SSch, Ch, 1);
}

int TStringManager::MyStrPosN(const std::string& SSch, const std::string& Ch, int Nth) const {
    if (SSch.empty() || Ch.empty() || Nth <= 0) {
        return 0;
    }
    // Every start position counts, so matches may overlap.
    for (size_t found = Ch.find(SSch); found != std::string::npos; found = Ch.find(SSch, found + 1)) {
        if (--Nth == 0) {
            return static_cast<int>(found) + 1;
        }
    }
    return 0;
}

std::string TStringManager::MyStrCopy(const std::string& Source, int FromPos, int ToPos) const {
    const long long from = std::max(1, FromPos);
    const long long to = std::min(static_cast<long long>(Source.size()), static_cast<long long>(ToPos));
    if (Source.empty() || FromPos > ToPos || from > to) {
        return "";
    }
    return Source.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

int TStringManager::CountOccurences(const std::string& TheText, const std::string& ThePattern) const {
    if (ThePattern.empty()) {
        return 0;
    }
    int count = 0;
    for (size_t found = TheText.find(ThePattern); found != std::string::npos;
         found = TheText.find(ThePattern, found + 1)) {
        ++count;
    }
    return count;
}

bool TStringManager::BeginsBy(const std::string& Line, const std::string& Pattern) const {
    if (Line.empty() || Pattern.empty() || Line.size() < Pattern.size()) {
        return false;
    }
    return Line.compare(0, Pattern.size(), Pattern) == 0;
}

bool TStringManager::EndsBy(const std::string& Line, const std::string& Pattern) const {
    if (Line.empty() || Pattern.empty() || Line.size() < Pattern.size()) {
        return false;
    }
    return Line.compare(Line.size() - Pattern.size(), Pattern.size(), Pattern) == 0;
}

std::string TStringManager::InvertString(const std::string& AStr) const {
    return {AStr.rbegin(), AStr.rend()};
}

std::string TStringManager::MonTrim(const std::string& Line, char Sep) const {
    const size_t first = Line.find_first_not_of(Sep);
    if (first == std::string::npos) {
        return "";
    }
    return Line.substr(first, Line.find_last_not_of(Sep) - first + 1);
}

std::string TStringManager::RemoveCharsFromEnd(const std::string& AStr, int HowMuchCharToRemove) const {
    const size_t count = std::min(static_cast<size_t>(std::max(0, HowMuchCharToRemove)), AStr.size());
    return AStr.substr(0, AStr.size() - count);
}

std::string TStringManager::FilterOutCharacters(const std::string& AStr,
                                                const std::string& AcceptedChars) const {
    std::string result;
    for (char c : AStr) {
        if (AcceptedChars.find(c) != std::string::npos) {
            result += c;
        }
    }
    return result;
}

std::string TStringManager::TransformePointEnVirgule(const std::string& St) const {
    std::string result = St;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

std::string TStringManager::TransformeVirguleEnPoint(const std::string& St) const {
    std::string result = St;
    std::replace(result.begin(), result.end(), ',', '.');
    return result;
}
