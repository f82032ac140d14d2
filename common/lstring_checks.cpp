// SM.CheckType: whether a text is of one of the simple types, and the reference tables behind the
// types that need a list rather than a pattern (countries, FCFA countries, regulated medicines).
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <re2/re2.h>

#include "ldatabase_unit.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {

enum class TReferenceTable { Pays, PaysFCFA, Psychotropes, Stupefiants };

struct TReferenceTableFile {
    const char* FileName;
    const char* Column;
};

constexpr std::array<TReferenceTableFile, 4> ReferenceTableFiles = {{
    {"./Data/Pays.db", "Nom Pays"},
    {"./Data/PaysFCFA.db", "Nom Pays"},
    {"./Data/Psychotropes.db", "Cip"},
    {"./Data/Stupefiants.db", "Cip"},
}};

std::string AsciiUpperCase(const std::string& Text) {
    std::string result = Text;
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// Whether V is an integer from Min to Max.
bool IntegerWithin(const std::string& V, int64_t Min, int64_t Max) {
    const std::optional<int64_t> value = WholeNumber(V);
    return value && *value >= Min && *value <= Max;
}

bool IsDesignation(const std::string& V) {
    static const std::string accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ -.'0123456789%/-+*(),";
    return !V.empty() && V.size() <= 53 && V.find_first_not_of(accepted) == std::string::npos &&
           V.find("  ") == std::string::npos;
}

} // namespace

// Each table is opened on its first use; one that fails to open stays empty and is reused as such.
struct TReferenceTables {
    std::array<std::unique_ptr<TMyDatabase>, ReferenceTableFiles.size()> Opened;

    // Whether the table's column holds the value, compared in upper case. The value can come from a
    // request, so it is quoted: it is searched as the literal text, never read as an expression.
    bool Holds(TReferenceTable Which, const std::string& V) {
        const auto i = static_cast<size_t>(Which);
        if (!Opened[i]) {
            Opened[i] = std::make_unique<TMyDatabase>(ReferenceTableFiles[i].FileName);
        }
        Opened[i]->Query(ReferenceTableFiles[i].Column, "^" + RE2::QuoteMeta(AsciiUpperCase(V)) + "$",
                         qmRegExp);
        return Opened[i]->QueryGetResultCount() > 0;
    }
};

void TReferenceTablesDeleter::operator()(TReferenceTables* Tables) const {
    delete Tables;
}

bool TStringManager::IsAClientNumber(const std::string& ST) const {
    return CheckType(ST, tsClientCode);
}

bool TStringManager::IsAPaysWithFCFA(const std::string& APays) const {
    return CheckType(APays, tsPaysWithFCFA);
}

bool TStringManager::CheckType(const std::string& AStr, TTypesSimples AType) const {
    const std::string v = MonTrim(AStr, ' ');
    const auto is = [this, &AStr](TTypesSimples Type) { return CheckType(AStr, Type); };
    const auto holds = [this, &v](TReferenceTable Which) {
        if (!fReferenceTables) {
            fReferenceTables.reset(new TReferenceTables);
        }
        return fReferenceTables->Holds(Which, v);
    };
    const auto integer = [this, &v] { return IsAInteger(v); };
    const auto real = [this, &v] { return IsAReal(v); };
    // Only read when the text is a real; MyStrToFloat reports anything else.
    const auto realValue = [this, &v] { return MyStrToFloat(v); };
    switch (AType) {
    case tsUndefined:
        return false;
    case tsEmpty:
        return v.empty();
    case tsNotEmpty:
        return !v.empty();
    case tsDefault:
    case tsString:
        return true;
    case tsInteger:
        return integer();
    case tsNotInteger:
        return !integer();
    case tsReal:
        return real();
    case tsNotReal:
        return !real();
    case tsBoolean:
        return IsABoolean(v);
    case tsPositiveInteger:
        return IntegerWithin(v, 0, std::numeric_limits<int64_t>::max());
    case tsStrictlyPositiveInteger:
        return IntegerWithin(v, 1, std::numeric_limits<int64_t>::max());
    case tsNegativeInteger:
        return IntegerWithin(v, std::numeric_limits<int64_t>::min(), 0);
    case tsIntegerOrEmpty:
        return integer() || v.empty();
    case tsIntegerSerie:
        return IsAIntegerSerie(v);
    case tsNotIntegerSerie:
        return !IsAIntegerSerie(v);
    case tsNotIntegerNotEmpty:
        return is(tsNotInteger) && is(tsNotEmpty);
    case tsNegativeIntegerOrEmpty:
        return is(tsNegativeInteger) || is(tsEmpty);
    case tsPositiveReal:
        return real() && realValue() >= 0;
    case tsPositiveRealOrEmpty:
        return is(tsEmpty) || is(tsPositiveReal);
    case tsStrictlyPositiveReal:
        return real() && realValue() > 0;
    case tsPseudoReal:
        return real() ||
               (v.size() > 1 && v.back() == DecimalSeparator && IsAInteger(v.substr(0, v.size() - 1)));
    case tsPseudoRealOrEmpty:
        return is(tsPseudoReal) || v.empty();
    case tsRealBetterThanOne:
        return real() && realValue() >= 1;
    case tsNegativeReal:
        return real() && realValue() <= 0;
    case tsStrictlyNegativeReal:
        return real() && realValue() < 0;
    case tsZeroOrEmpty:
        return v == "0" || is(tsEmpty);
    case tsNotZero:
        return v != "0";
    case tsNegativeRealOrNotReal:
        return is(tsNegativeReal) || is(tsNotReal);
    case tsRealNotBetterThanOne:
        return !is(tsRealBetterThanOne);
    case tsPhoneNumberOrEmpty:
        return IsATelephoneNumber(v) || v.empty();
    case tsNotPhoneNumber:
        return !IsATelephoneNumber(v);
    case tsNotPhoneNumberNotEmpty:
        return !IsATelephoneNumber(v) && is(tsNotEmpty);
    case tsEmailOrEmpty:
        return IsAnEmailAddress(v) || v.empty();
    case tsNotEmailNotEmpty:
        return !IsAnEmailAddress(v) && is(tsNotEmpty);
    case tsCountryName:
        return holds(TReferenceTable::Pays);
    case tsCountryNameOrEmpty:
        return is(tsCountryName) || is(tsEmpty);
    case tsNotCountryNameNotEmpty:
        return !is(tsCountryNameOrEmpty);
    case tsNotCountryName:
        return !is(tsCountryName);
    case tsPaysWithFCFA:
        return holds(TReferenceTable::PaysFCFA);
    case tsClientCode:
        return IsAIntegerSerie(v) && v.size() == 4;
    case tsNotClientCode:
        return !is(tsClientCode);
    case tsNotClientCodeNotEmpty:
        return !is(tsClientCode) && is(tsNotEmpty);
    case tsClientCodeOrEmpty:
        return is(tsClientCode) || is(tsEmpty);
    case tsDate:
        return IsADate(v);
    case tsNotDate:
        return !IsADate(v);
    case tsCip:
        return IsACip(v);
    case tsNotCip:
        return !IsACip(v);
    case tsCipNotPsy:
        return is(tsCip) && !is(tsPsychotrope);
    case tsNotCipNotEmpty:
        return !is(tsCip) && is(tsNotEmpty);
    case tsNotCipOrPsy:
        return !is(tsCip) || is(tsPsychotrope);
    case tsPsychotrope:
        return holds(TReferenceTable::Psychotropes);
    case tsStupefiant:
        return holds(TReferenceTable::Stupefiants);
    case tsStupefiantOrEmpty:
        return is(tsStupefiant) || is(tsEmpty);
    case tsNotCipNotEmptyOrPsy:
        return (!is(tsCip) && !is(tsEmpty)) || is(tsPsychotrope);
    case tsPara:
        return is(tsCip) && v.front() != '3';
    case tsFactureNumber:
        return IsAFactureNumber(v);
    case tsFactureAllTypesNumber:
        return IsAFactureNumber(v) || IsAFactureFANumber(v) || IsAFactureScissionNumber(v);
    case tsFactureFANumber:
        return IsAFactureFANumber(v);
    case tsFactureScissionNumber:
        return IsAFactureScissionNumber(v);
    case tsFactureFANumberOrFactureScissionNumber:
        return is(tsFactureFANumber) || is(tsFactureScissionNumber);
    case tsNotFactureNumberAtAllOrEmpty:
        return !(is(tsFactureNumber) || is(tsFactureFANumber) || is(tsFactureScissionNumber)) || is(tsEmpty);
    case tsNotFactureNumberNotEmpty:
        return !is(tsFactureNumber) && is(tsNotEmpty);
    case tsDevisNumber:
        return IsADevisNumber(v);
    case tsNotDevisNumberNotEmpty:
        return !is(tsDevisNumber) && is(tsNotEmpty);
    case tsDevisDENumber:
        return IsADevisDENumber(v);
    case tsAvoirNumber:
        return IsAAvoirNumber(v);
    case tsNotAvoirNumberNotEmpty:
        return !is(tsAvoirNumber) && is(tsNotEmpty);
    case tsSocieteName:
        return IsACorrectSocieteName(v);
    case tsNotSocieteName:
        return !IsACorrectSocieteName(v);
    case tsNotSocieteNameNotEmpty:
        return !IsACorrectSocieteName(v) && is(tsNotEmpty);
    case tsContactName:
        return IsACorrectContactName(v);
    case tsNotContactName:
        return !IsACorrectContactName(v);
    case tsNotContactNameOrEmpty:
        return !IsACorrectContactName(v) || is(tsEmpty);
    case tsIdCee:
        return IsACorrectIdCee(v);
    case tsIdCeeOrEmpty:
        return IsACorrectIdCee(v) || is(tsEmpty);
    case tsNotIdCee:
        return !IsACorrectIdCee(v);
    case tsNotIdCeeNotEmpty:
        return !IsACorrectIdCee(v) && !is(tsEmpty);
    case tsSpecificColorByExternalFunction:
        M.Mess("TMyStringGrid.CheckType: Analyse de ce type pas encore implémentée");
        return false;
    case tsEcheance:
        return IsAEcheance(v);
    case tsBarCode:
        return v.size() == 13;
    case tsDesignationCorrecte:
        return IsDesignation(v);
    case tsPrixCorrect:
        return !v.empty() && is(tsStrictlyPositiveReal) && v.find('.') == std::string::npos &&
               FormatRealString(v, ',', 2) == v;
    }
    return false;
}
