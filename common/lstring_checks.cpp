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

namespace {

// What a type's predicate is given: the toolkit, the text trimmed of surrounding blanks, and the
// reference tables, opened on first need.
struct TCheckArgs {
    const TStringManager& S;
    const std::string V;
    TReferenceTables& Tables;

    bool Is(TTypesSimples Type) const { return S.CheckType(V, Type); }
    bool Empty() const { return V.empty(); }
    bool NotEmpty() const { return !V.empty(); }
    bool Integer() const { return S.IsAInteger(V); }
    bool Real() const { return S.IsAReal(V); }
    // Only read when the text is a real; MyStrToFloat reports anything else.
    double RealValue() const { return S.MyStrToFloat(V); }
    bool Holds(TReferenceTable Which) const { return Tables.Holds(Which, V); }
};

using TCheck = bool (*)(const TCheckArgs& A);

struct TTypeCheck {
    TTypesSimples Type;
    TCheck Check;
};

constexpr int64_t Lowest = std::numeric_limits<int64_t>::min();
constexpr int64_t Highest = std::numeric_limits<int64_t>::max();

// Each simple type and its predicate, in the order of the types' numbers.
constexpr TTypeCheck TypeChecks[] = {
    {tsUndefined, [](const TCheckArgs&) { return false; }},
    {tsEmpty, [](const TCheckArgs& A) { return A.Empty(); }},
    {tsNotEmpty, [](const TCheckArgs& A) { return A.NotEmpty(); }},
    {tsDefault, [](const TCheckArgs&) { return true; }},
    {tsInteger, [](const TCheckArgs& A) { return A.Integer(); }},
    {tsNotInteger, [](const TCheckArgs& A) { return !A.Integer(); }},
    {tsReal, [](const TCheckArgs& A) { return A.Real(); }},
    {tsNotReal, [](const TCheckArgs& A) { return !A.Real(); }},
    {tsBoolean, [](const TCheckArgs& A) { return A.S.IsABoolean(A.V); }},
    {tsString, [](const TCheckArgs&) { return true; }},
    {tsPositiveInteger, [](const TCheckArgs& A) { return IntegerWithin(A.V, 0, Highest); }},
    {tsStrictlyPositiveInteger, [](const TCheckArgs& A) { return IntegerWithin(A.V, 1, Highest); }},
    {tsNegativeInteger, [](const TCheckArgs& A) { return IntegerWithin(A.V, Lowest, 0); }},
    {tsIntegerOrEmpty, [](const TCheckArgs& A) { return A.Integer() || A.Empty(); }},
    {tsIntegerSerie, [](const TCheckArgs& A) { return A.S.IsAIntegerSerie(A.V); }},
    {tsNotIntegerSerie, [](const TCheckArgs& A) { return !A.S.IsAIntegerSerie(A.V); }},
    {tsNotIntegerNotEmpty, [](const TCheckArgs& A) { return A.Is(tsNotInteger) && A.Is(tsNotEmpty); }},
    {tsNegativeIntegerOrEmpty, [](const TCheckArgs& A) { return A.Is(tsNegativeInteger) || A.Is(tsEmpty); }},
    {tsPositiveReal, [](const TCheckArgs& A) { return A.Real() && A.RealValue() >= 0; }},
    {tsPositiveRealOrEmpty, [](const TCheckArgs& A) { return A.Is(tsEmpty) || A.Is(tsPositiveReal); }},
    {tsStrictlyPositiveReal, [](const TCheckArgs& A) { return A.Real() && A.RealValue() > 0; }},
    {tsPseudoReal,
     [](const TCheckArgs& A) {
         const std::string& v = A.V;
         return A.Real() ||
                (v.size() > 1 && v.back() == DecimalSeparator && A.S.IsAInteger(v.substr(0, v.size() - 1)));
     }},
    {tsPseudoRealOrEmpty, [](const TCheckArgs& A) { return A.Is(tsPseudoReal) || A.Empty(); }},
    {tsRealBetterThanOne, [](const TCheckArgs& A) { return A.Real() && A.RealValue() >= 1; }},
    {tsNegativeReal, [](const TCheckArgs& A) { return A.Real() && A.RealValue() <= 0; }},
    {tsStrictlyNegativeReal, [](const TCheckArgs& A) { return A.Real() && A.RealValue() < 0; }},
    {tsZeroOrEmpty, [](const TCheckArgs& A) { return A.V == "0" || A.Is(tsEmpty); }},
    {tsNotZero, [](const TCheckArgs& A) { return A.V != "0"; }},
    {tsNegativeRealOrNotReal, [](const TCheckArgs& A) { return A.Is(tsNegativeReal) || A.Is(tsNotReal); }},
    {tsRealNotBetterThanOne, [](const TCheckArgs& A) { return !A.Is(tsRealBetterThanOne); }},
    {tsPhoneNumberOrEmpty, [](const TCheckArgs& A) { return A.S.IsATelephoneNumber(A.V) || A.Empty(); }},
    {tsNotPhoneNumber, [](const TCheckArgs& A) { return !A.S.IsATelephoneNumber(A.V); }},
    {tsNotPhoneNumberNotEmpty,
     [](const TCheckArgs& A) { return !A.S.IsATelephoneNumber(A.V) && A.Is(tsNotEmpty); }},
    {tsEmailOrEmpty, [](const TCheckArgs& A) { return A.S.IsAnEmailAddress(A.V) || A.Empty(); }},
    {tsNotEmailNotEmpty, [](const TCheckArgs& A) { return !A.S.IsAnEmailAddress(A.V) && A.Is(tsNotEmpty); }},
    {tsCountryName, [](const TCheckArgs& A) { return A.Holds(TReferenceTable::Pays); }},
    {tsCountryNameOrEmpty, [](const TCheckArgs& A) { return A.Is(tsCountryName) || A.Is(tsEmpty); }},
    {tsNotCountryNameNotEmpty, [](const TCheckArgs& A) { return !A.Is(tsCountryNameOrEmpty); }},
    {tsNotCountryName, [](const TCheckArgs& A) { return !A.Is(tsCountryName); }},
    {tsPaysWithFCFA, [](const TCheckArgs& A) { return A.Holds(TReferenceTable::PaysFCFA); }},
    {tsClientCode, [](const TCheckArgs& A) { return A.S.IsAIntegerSerie(A.V) && A.V.size() == 4; }},
    {tsNotClientCode, [](const TCheckArgs& A) { return !A.Is(tsClientCode); }},
    {tsNotClientCodeNotEmpty, [](const TCheckArgs& A) { return !A.Is(tsClientCode) && A.Is(tsNotEmpty); }},
    {tsClientCodeOrEmpty, [](const TCheckArgs& A) { return A.Is(tsClientCode) || A.Is(tsEmpty); }},
    {tsDate, [](const TCheckArgs& A) { return A.S.IsADate(A.V); }},
    {tsNotDate, [](const TCheckArgs& A) { return !A.S.IsADate(A.V); }},
    {tsCip, [](const TCheckArgs& A) { return A.S.IsACip(A.V); }},
    {tsNotCip, [](const TCheckArgs& A) { return !A.S.IsACip(A.V); }},
    {tsCipNotPsy, [](const TCheckArgs& A) { return A.Is(tsCip) && !A.Is(tsPsychotrope); }},
    {tsNotCipNotEmpty, [](const TCheckArgs& A) { return !A.Is(tsCip) && A.Is(tsNotEmpty); }},
    {tsNotCipOrPsy, [](const TCheckArgs& A) { return !A.Is(tsCip) || A.Is(tsPsychotrope); }},
    {tsPsychotrope, [](const TCheckArgs& A) { return A.Holds(TReferenceTable::Psychotropes); }},
    {tsStupefiant, [](const TCheckArgs& A) { return A.Holds(TReferenceTable::Stupefiants); }},
    {tsStupefiantOrEmpty, [](const TCheckArgs& A) { return A.Is(tsStupefiant) || A.Is(tsEmpty); }},
    {tsNotCipNotEmptyOrPsy,
     [](const TCheckArgs& A) { return (!A.Is(tsCip) && !A.Is(tsEmpty)) || A.Is(tsPsychotrope); }},
    {tsPara, [](const TCheckArgs& A) { return A.Is(tsCip) && A.V.front() != '3'; }},
    {tsFactureNumber, [](const TCheckArgs& A) { return A.S.IsAFactureNumber(A.V); }},
    {tsFactureAllTypesNumber,
     [](const TCheckArgs& A) {
         return A.S.IsAFactureNumber(A.V) || A.S.IsAFactureFANumber(A.V) || A.S.IsAFactureScissionNumber(A.V);
     }},
    {tsFactureFANumber, [](const TCheckArgs& A) { return A.S.IsAFactureFANumber(A.V); }},
    {tsFactureScissionNumber, [](const TCheckArgs& A) { return A.S.IsAFactureScissionNumber(A.V); }},
    {tsFactureFANumberOrFactureScissionNumber,
     [](const TCheckArgs& A) { return A.Is(tsFactureFANumber) || A.Is(tsFactureScissionNumber); }},
    {tsNotFactureNumberAtAllOrEmpty,
     [](const TCheckArgs& A) {
         return !(A.Is(tsFactureNumber) || A.Is(tsFactureFANumber) || A.Is(tsFactureScissionNumber)) ||
                A.Is(tsEmpty);
     }},
    {tsNotFactureNumberNotEmpty,
     [](const TCheckArgs& A) { return !A.Is(tsFactureNumber) && A.Is(tsNotEmpty); }},
    {tsDevisNumber, [](const TCheckArgs& A) { return A.S.IsADevisNumber(A.V); }},
    {tsNotDevisNumberNotEmpty, [](const TCheckArgs& A) { return !A.Is(tsDevisNumber) && A.Is(tsNotEmpty); }},
    {tsDevisDENumber, [](const TCheckArgs& A) { return A.S.IsADevisDENumber(A.V); }},
    {tsAvoirNumber, [](const TCheckArgs& A) { return A.S.IsAAvoirNumber(A.V); }},
    {tsNotAvoirNumberNotEmpty, [](const TCheckArgs& A) { return !A.Is(tsAvoirNumber) && A.Is(tsNotEmpty); }},
    {tsSocieteName, [](const TCheckArgs& A) { return A.S.IsACorrectSocieteName(A.V); }},
    {tsNotSocieteName, [](const TCheckArgs& A) { return !A.S.IsACorrectSocieteName(A.V); }},
    {tsNotSocieteNameNotEmpty,
     [](const TCheckArgs& A) { return !A.S.IsACorrectSocieteName(A.V) && A.Is(tsNotEmpty); }},
    {tsContactName, [](const TCheckArgs& A) { return A.S.IsACorrectContactName(A.V); }},
    {tsNotContactName, [](const TCheckArgs& A) { return !A.S.IsACorrectContactName(A.V); }},
    {tsNotContactNameOrEmpty,
     [](const TCheckArgs& A) { return !A.S.IsACorrectContactName(A.V) || A.Is(tsEmpty); }},
    {tsIdCee, [](const TCheckArgs& A) { return A.S.IsACorrectIdCee(A.V); }},
    {tsIdCeeOrEmpty, [](const TCheckArgs& A) { return A.S.IsACorrectIdCee(A.V) || A.Is(tsEmpty); }},
    {tsNotIdCee, [](const TCheckArgs& A) { return !A.S.IsACorrectIdCee(A.V); }},
    {tsNotIdCeeNotEmpty, [](const TCheckArgs& A) { return !A.S.IsACorrectIdCee(A.V) && !A.Is(tsEmpty); }},
    {tsSpecificColorByExternalFunction,
     [](const TCheckArgs&) {
         M.Mess("TMyStringGrid.CheckType: Analyse de ce type pas encore implémentée");
         return false;
     }},
    {tsEcheance, [](const TCheckArgs& A) { return A.S.IsAEcheance(A.V); }},
    {tsBarCode, [](const TCheckArgs& A) { return A.V.size() == 13; }},
    {tsDesignationCorrecte, [](const TCheckArgs& A) { return IsDesignation(A.V); }},
    {tsPrixCorrect,
     [](const TCheckArgs& A) {
         return A.NotEmpty() && A.Is(tsStrictlyPositiveReal) && A.V.find('.') == std::string::npos &&
                A.S.FormatRealString(A.V, ',', 2) == A.V;
     }},
};

constexpr bool EveryTypeAtItsNumber() {
    for (size_t i = 0; i < std::size(TypeChecks); ++i) {
        if (TypeChecks[i].Type != static_cast<int>(i)) {
            return false;
        }
    }
    return std::size(TypeChecks) == TypesSimplesCount;
}
static_assert(EveryTypeAtItsNumber(), "TypeChecks lists every simple type once, at its number");

} // namespace

bool TStringManager::CheckType(const std::string& AStr, TTypesSimples AType) const {
    if (AType < 0 || static_cast<size_t>(AType) >= std::size(TypeChecks)) {
        return false;
    }
    if (!fReferenceTables) {
        fReferenceTables.reset(new TReferenceTables);
    }
    return TypeChecks[AType].Check({*this, MonTrim(AStr, ' '), *fReferenceTables});
}

bool TStringManager::IsAClientNumber(const std::string& ST) const {
    return CheckType(ST, tsClientCode);
}

bool TStringManager::IsAPaysWithFCFA(const std::string& APays) const {
    return CheckType(APays, tsPaysWithFCFA);
}
