#pragma once
// The recognisers' regular expressions, each compiled once on first use and kept for the life of the
// program. RE2 in byte (Latin-1) mode, case-sensitive: matching takes linear time, so no value from a
// request or a table can stall the server.
#include <memory>
#include <optional>
#include <string>

#include <re2/re2.h>

enum class TRegExp {
    Date,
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

// What "." matches. The recognisers read one-line values, where a line break is never part of a
// match; a value of a text table can hold real line breaks, which its queries read as characters.
enum class TDotMatches { AllButLineBreak, Everything };

// Compiles Expression once, in the recognisers' mode, for a search over many subjects (a query over a
// table column). Null, with the engine's reason in Error, when it does not compile.
std::unique_ptr<re2::RE2> CompileExpression(const std::string& Expression, std::string& Error,
                                            TDotMatches Dot = TDotMatches::AllButLineBreak);
