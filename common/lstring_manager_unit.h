#pragma once
// The string toolkit SM: field lists, escaping and string primitives; value recognisers,
// conversions and number formatting; amounts in words and name reduction; typed checks; INI lines.
// Texts are byte strings; positions are 1-based and 0 means "not found".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lformat_unit.h"
#include "ltypes_simples.h"

struct TReferenceTables;
// Frees the reference tables where their type is known, so that this header need not know it.
struct TReferenceTablesDeleter {
    void operator()(TReferenceTables* Tables) const;
};

class TStringManager {
public:
    // --- Field lists, escaping and string primitives (lstring_fields.cpp) ---
    int FieldCount(const std::string& Line, char Sep) const;
    std::string GetField(const std::string& Line, int Pos, char Sep) const;
    std::string GetFieldWithEscapeChars(const std::string& Line, int Pos, char Sep) const;
    int GetFieldIndex(const std::string& Line, const std::string& Pattern, char Sep) const;
    // Fills TheResult with lines of NbFieldsParLigne fields each.
    void FieldsToStringList(const std::string& AStr, char ASep, std::vector<std::string>* TheResult,
                            int NbFieldsParLigne) const;
    std::string FieldsSupprimerVides(const std::string& AStr, char Sep) const;
    int FindFirstMissingInteger(const std::string& AIntList) const;
    std::string EscapeChars(const std::string& AStr, const std::string& TheChars) const;
    std::string UnescapeChars(const std::string& AStr, const std::string& TheChars) const;
    std::string SlashNToCR(const std::string& AString) const;
    std::string MyReplace(const std::string& TheSource, const std::string& ReplaceWhat,
                          const std::string& ReplaceWith) const;
    int MyStrPos(const std::string& SSch, const std::string& Ch) const;
    int MyStrPosN(const std::string& SSch, const std::string& Ch, int Nth) const;
    std::string MyStrCopy(const std::string& Source, int FromPos, int ToPos) const;
    int CountOccurences(const std::string& TheText, const std::string& ThePattern) const;
    bool BeginsBy(const std::string& Line, const std::string& Pattern) const;
    bool EndsBy(const std::string& Line, const std::string& Pattern) const;
    std::string InvertString(const std::string& AStr) const;
    std::string MonTrim(const std::string& Line, char Sep) const;
    std::string RemoveCharsFromEnd(const std::string& AStr, int HowMuchCharToRemove) const;
    std::string FilterOutCharacters(const std::string& AStr, const std::string& AcceptedChars) const;
    std::string TransformePointEnVirgule(const std::string& St) const;
    std::string TransformeVirguleEnPoint(const std::string& St) const;

    // --- Recognisers, conversions, formatting, comparison (lstring_values.cpp) ---
    bool IsADate(const std::string& ST) const;
    bool IsAReal(const std::string& ST) const;
    bool IsAInteger(const std::string& ST) const;
    bool IsAIntegerSerie(const std::string& ST) const;
    bool IsAnEmailAddress(const std::string& ST) const;
    bool IsATelephoneNumber(const std::string& ST) const;
    bool IsAFactureNumber(const std::string& ST) const;
    bool IsAFactureFANumber(const std::string& ST) const;
    bool IsAFactureScissionNumber(const std::string& ST) const;
    bool IsAAvoirNumber(const std::string& ST) const;
    bool IsADevisNumber(const std::string& ST) const;
    bool IsADevisDENumber(const std::string& ST) const;
    bool IsABoolean(const std::string& ST) const;
    bool IsACorrectSocieteName(const std::string& ST) const;
    bool IsACorrectContactName(const std::string& ST) const;
    bool IsACorrectIdCee(const std::string& ST) const;
    bool IsACip(const std::string& ST) const;
    bool IsACip7(const std::string& ST) const;
    bool IsACip13(const std::string& ST) const;
    bool IsAEcheance(const std::string& AEcheance) const;

    double MyStrToFloat(const std::string& TheStr) const;
    // MyStrToFloat's value, or nothing where MyStrToFloat would report an error.
    std::optional<double> TryMyStrToFloat(const std::string& TheStr) const;
    // A recognised integer outside 32 bits gets the warning and 0, as any unusable text.
    int32_t MyStrToInt(const std::string& TheStr) const;
    TDateTime MyStrToDate(const std::string& TheDate, const std::string& TheFormat) const;
    std::string FormatRealString(const std::string& TheString, char Sep, int NbDec) const;
    std::string FormatRealString(double TheReal, char Sep, int NbDec) const;
    // Fixed decimals and grouped thousands; the whole part is not limited to 32 bits.
    std::string FormatRealString(const std::string& TheString, char Sep, int NbDec,
                                 char MilliersSeparator) const;
    std::string FormatIntegerString(const std::string& TheString, char MilliersSeparator) const;
    int CompareStringsWithTypeDetection(const std::string& ST1, const std::string& ST2) const;
    int CompareStrWithBeginsBy(const std::string& ST1, const std::string& ST2) const;
    bool RegexMatch(const std::string& Regex, const std::string& Subject) const;

    // --- Amounts in French words, upper-casing, name reduction, likeness (lstring_words.cpp) ---
    // A whole number in French words; the empty string for a negative number.
    std::string IntegerToText(int64_t TheNumber) const;
    // ASCII letters upper-cased and the French accented letters folded to plain capitals.
    std::string MyUpperCase(const std::string& TheStr) const;
    // The upper-case name without its generic words, or the name unchanged when too little is left.
    std::string ReducePharmacyName(const std::string& TheName) const;
    // From 0 (nothing in common) to 100 (same characters in the same order).
    double Distance(const std::string& StrA, const std::string& StrB) const;

    // --- Typed checks and the reference tables behind some of them (lstring_checks.cpp) ---
    // Whether AStr, trimmed of surrounding blanks, is of the simple type AType. The reference tables
    // under ./Data/ are opened on first need and kept until this toolkit object is destroyed.
    bool CheckType(const std::string& AStr, TTypesSimples AType) const;
    // Exactly four digits, leading zeros included.
    bool IsAClientNumber(const std::string& ST) const;
    bool IsAPaysWithFCFA(const std::string& APays) const;

    // --- INI line analysis (lstring_ini.cpp) ---
    // "section", "comment", "keyvalue" or "error".
    std::string IniLineGetType(const std::string& ST) const;
    // The text between the first [ and the first ], untrimmed.
    std::string IniLineGetSection(const std::string& ST) const;
    // The text before the first =, untrimmed.
    std::string IniLineGetKey(const std::string& ST) const;
    // The text between the first and the second =.
    std::string IniLineGetValue(const std::string& ST) const;

    // --- State kept for the typed checks (lstring_checks.cpp); new operations go above ---
private:
    mutable std::unique_ptr<TReferenceTables, TReferenceTablesDeleter> fReferenceTables;
};

extern TStringManager SM;

// The value of a text that SM.IsAInteger accepts (at most 18 characters, so it fits); nothing for any
// other text.
std::optional<int64_t> WholeNumber(const std::string& Text);
// The same, for a value that must fit 32 bits: a larger integer is as unusable as a text.
std::optional<int32_t> WholeNumber32(const std::string& Text);
// Text without the blanks and control characters at both ends, as the regional conversions trim.
std::string TrimBlanksAndControls(const std::string& Text);
