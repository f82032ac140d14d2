// Amounts in French words, the folding of French accents to capitals, the reduction of pharmacy
// names to what distinguishes them, and a likeness score between two short texts.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {

// The words for 0 .. 99, built by the French rules: "et un" after the plain tens, 70 and 90 counted
// from sixty and eighty, and "quatre-vingts" taking its s only when it stands alone.
std::array<std::string, 100> BuildWordsBelowHundred() {
    std::array<std::string, 100> words;
    const std::array<const char*, 20> units = {
        "zéro", "un",   "deux",  "trois",  "quatre",   "cinq",   "six",   "sept",     "huit",     "neuf",
        "dix",  "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
    for (size_t n = 0; n < units.size(); ++n) {
        words[n] = units[n];
    }
    const std::array<const char*, 5> tens = {"vingt", "trente", "quarante", "cinquante", "soixante"};
    for (size_t t = 0; t < tens.size(); ++t) {
        const size_t base = 20 + 10 * t;
        words[base] = tens[t];
        words[base + 1] = std::string(tens[t]) + " et un";
        for (size_t u = 2; u <= 9; ++u) {
            words[base + u] = std::string(tens[t]) + "-" + units[u];
        }
    }
    words[70] = "soixante-dix";
    words[71] = "soixante et onze";
    for (size_t n = 72; n <= 79; ++n) {
        words[n] = std::string("soixante-") + units[n - 60];
    }
    words[80] = "quatre-vingts";
    for (size_t n = 81; n <= 99; ++n) {
        words[n] = std::string("quatre-vingt-") + units[n - 80];
    }
    return words;
}

const std::string& WordBelowHundred(int64_t N) {
    static const std::array<std::string, 100> words = BuildWordsBelowHundred();
    return words[static_cast<size_t>(N)];
}

// "cents" and "quatre-vingts" lose their s before "mille", which is not a noun: "deux cent mille",
// "quatre-vingt mille"; before "millions" and "milliards", nouns, they keep it.
std::string BeforeMille(std::string Words) {
    for (const std::string_view plural : {"cents", "vingts"}) {
        if (Words.ends_with(plural)) {
            Words.pop_back();
        }
    }
    return Words;
}

// The words group by group, with the blanks that IntegerToText tidies afterwards.
std::string PrivateIntegerToText(const TStringManager& Strings, int64_t TheNumber) {
    int64_t rest = TheNumber;
    const int64_t milliards = rest / 1000000000;
    rest -= milliards * 1000000000;
    const int64_t millions = rest / 1000000;
    rest -= millions * 1000000;
    const int64_t milliers = rest / 1000;
    rest -= milliers * 1000;
    const int64_t centaines = rest / 100;
    rest -= centaines * 100;

    std::string result;
    if (milliards >= 2) {
        result += Strings.IntegerToText(milliards) + " milliards ";
    } else if (milliards == 1) {
        result += " un milliard ";
    }
    if (millions >= 2) {
        result += Strings.IntegerToText(millions) + " millions ";
    } else if (millions == 1) {
        result += " un million ";
    }
    if (milliers >= 2) {
        result += BeforeMille(Strings.IntegerToText(milliers)) + " mille ";
    } else if (milliers == 1) {
        result += " mille ";
    }
    if (centaines >= 2) {
        result += Strings.IntegerToText(centaines) + (rest > 0 ? " cent " : " cents ");
    } else if (centaines == 1) {
        result += " cent ";
    }
    if (rest > 0) {
        result += WordBelowHundred(rest);
    }
    return result;
}

// The capital for the second byte of a two-byte letter whose first byte is C3; 0 when the letter is
// not one of the French accented letters.
char FoldedCapital(unsigned char Second) {
    switch (Second) {
    case 0xA0:
    case 0xA2:
    case 0xA4:
        return 'A';
    case 0xA8:
    case 0xA9:
    case 0xAA:
    case 0xAB:
    case 0x8B:
        return 'E';
    case 0xAC:
    case 0xAE:
    case 0xAF:
    case 0x8F:
        return 'I';
    case 0xB4:
    case 0xB6:
        return 'O';
    case 0xB9:
    case 0xBB:
    case 0xBC:
        return 'U';
    case 0xBF:
        return 'Y';
    case 0xA7:
        return 'C';
    default:
        return 0;
    }
}

// One pair of equal characters, A in the first text and B in the second (1-based).
struct TLink {
    int A;
    int B;
    int NbCross = 0;
};

// Two links touch when they cross or share a position; a link touches itself.
bool Touches(const TLink& S, const TLink& R) {
    return (S.A >= R.A && S.B <= R.B) || (S.A <= R.A && S.B >= R.B);
}

} // namespace

std::string TStringManager::IntegerToText(int64_t TheNumber) const {
    if (TheNumber == 0) {
        return WordBelowHundred(0);
    }
    return MonTrim(MyReplace(PrivateIntegerToText(*this, TheNumber), "  ", " "), ' ');
}

std::string TStringManager::MyUpperCase(const std::string& TheStr) const {
    std::string result;
    result.reserve(TheStr.size());
    for (size_t i = 0; i < TheStr.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(TheStr[i]);
        const bool hasNext = i + 1 < TheStr.size();
        const unsigned char next = hasNext ? static_cast<unsigned char>(TheStr[i + 1]) : 0;
        if (c >= 'a' && c <= 'z') {
            result += static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC5 && next == 0x93) {
            result += "OE";
            ++i;
        } else if (c == 0xC3 && hasNext) {
            const char capital = FoldedCapital(next);
            if (capital != 0) {
                result += capital;
            } else {
                // Kept as it is: the text stays valid UTF-8 and the letter readable.
                M.Warning("TStringManager.MyUpperCase: caractere non reconnu, ord = ",
                          static_cast<int>(next));
                result += TheStr.substr(i, 2);
            }
            ++i;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

std::string TStringManager::ReducePharmacyName(const std::string& TheName) const {
    static const std::array<const char*, 3> removed = {"NOUVELLE PHARMACIE", "PHARMACIE", "OFFICINE"};
    static const std::array<const char*, 8> blanked = {" DE ",  " LA ",  " D'", " DU ",
                                                       " DES ", " LES ", " L'", "PHARMACY"};
    // Most names hold few of the words: the text is rebuilt only for a word it holds.
    const auto replace = [this](std::string& Name, const char* Word, const char* With) {
        if (Name.find(Word) != std::string::npos) {
            Name = MyReplace(Name, Word, With);
        }
    };
    std::string name = TheName;
    std::string before;
    do {
        before = name;
        for (const char* word : removed) {
            replace(name, word, "");
        }
        for (const char* word : blanked) {
            replace(name, word, " ");
        }
        replace(name, "  ", " ");
    } while (name != before);
    name = MonTrim(name, ' ');
    return IsACorrectSocieteName(name) ? name : TheName;
}

// A greedy count of non-crossing equal characters: the link crossing the fewest others is kept,
// everything it touches is dropped, and so on. The crossing counters add up over the passes.
double TStringManager::Distance(const std::string& StrA, const std::string& StrB) const {
    const size_t totalLength = StrA.size() + StrB.size();
    if (totalLength == 0) {
        return 100;
    }
    std::vector<TLink> links;
    for (size_t i = 0; i < StrA.size(); ++i) {
        for (size_t j = 0; j < StrB.size(); ++j) {
            if (StrA[i] == StrB[j]) {
                links.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1)});
            }
        }
    }
    size_t kept = 0;
    while (!links.empty()) {
        for (TLink& r : links) {
            for (const TLink& s : links) {
                if (Touches(s, r)) {
                    ++r.NbCross;
                }
            }
        }
        TLink best = links.front();
        for (const TLink& link : links) {
            if (link.NbCross < best.NbCross) {
                best = link;
            }
        }
        ++kept;
        std::erase_if(links, [&best](const TLink& link) { return Touches(link, best); });
    }
    return 200.0 * static_cast<double>(kept) / static_cast<double>(totalLength);
}
