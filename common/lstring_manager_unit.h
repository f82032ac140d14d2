#pragma once
// The string toolkit SM: field lists, escaping and string primitives; value recognisers,
// conversions and number formatting; amounts in words and name reduction; typed checks; INI lines.
// Texts are byte strings; positions are 1-based and 0 means "not found".
#include <cstdint>
#include <string>
#include <vector>

#include "lformat_unit.h"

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
};

extern TStringManager SM;
