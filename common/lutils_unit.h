#pragma once
// Small shared helpers: due dates, FCFA amounts, the bounded request log, ranges.
#include <cstdint>
#include <string>
#include <vector>

#include "lformat_unit.h"

// One euro in CFA francs, a fixed parity.
constexpr double FCFAParEuro = 655.957;

// True when Val lies between the two bounds, both included, whichever bound is the larger.
bool ComprisEntre(int32_t Val, int32_t TheMin, int32_t TheMax);
// The euro amount in FCFA, rounded half to even; saturated at the ends of the 32-bit range.
int32_t EurosToFCFA(double AEurosMontant);
TDateTime TrenteJours(TDateTime FromDate);
// Seven days for "comptant" (exactly), thirty days for any other payment term.
TDateTime GetEcheance(TDateTime ThePieceDate, const std::string& EcheanceMode);
// Once the log holds more than TheMaxSize lines it drops its oldest lines down to TheMaxSize - 1.
void LimitTMemoSize(std::vector<std::string>& TheMemoLines, int TheMaxSize);
int32_t Max(int32_t A, int32_t B);
int32_t Min(int32_t A, int32_t B);
int64_t Min(int64_t A, int64_t B);
