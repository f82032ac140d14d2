#pragma once
// The recognisers' regular expressions, each compiled once on first use and kept for the life of the
// program. RE2 in byte (Latin-1) mode, case-sensitive: matching takes linear time, so no value from a
// request or a table can stall the server.
#include <optional>
#include <string>

#include <re2/re2.h>

enum class TRegExp {
    Date,
    Real,
    Integer,
    IntegerSerie,
    EmailAddress,
    Telephone,
    Boolean,
    Facture,
    FactureFA,
    FactureScission,
    Avoir,
    Devis,
    DevisDE,
    Societe,
    Contact,
    IdCee,
};

// The compiled expression of one recogniser.
const re2::RE2& GetRegExp(TRegExp Which);
// True when the recogniser's expression matches somewhere in Value (its anchors make it a whole match).
bool MatchesRegExp(TRegExp Which, const std::string& Value);

// Compiles Expression afresh, searches it in Subject and discards it. An expression that does not
// compile gives nullopt, with the engine's reason in Error.
std::optional<bool> SearchExpressionOnce(const std::string& Expression, const std::string& Subject,
                                         std::string& Error);
