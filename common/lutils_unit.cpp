/*
 * Stateless helpers for integer ranges, euro conversion, due dates and a bounded list of lines;
 * only GetEcheance builds on another, TrenteJours.
 */
#include "lutils_unit.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool ComprisEntre(int32_t Val, int32_t TheMin, int32_t TheMax) {
    return Val >= std::min(TheMin, TheMax) && Val <= std::max(TheMin, TheMax);
}

int32_t EurosToFCFA(double AEurosMontant) {
    // Formed in extended precision and rounded half to even, like every rounding of amounts.
    const long double fcfa = std::nearbyint(static_cast<long double>(AEurosMontant) * FCFAParEuro);
    constexpr long double Lowest = std::numeric_limits<int32_t>::min();
    constexpr long double Highest = std::numeric_limits<int32_t>::max();
    // NaN compares false with both bounds, so clamping cannot catch it, and casting it to an
    // integer is undefined.
    if (std::isnan(fcfa)) {
        return 0;
    }
    // Clamped before the cast, which is undefined out of range: 10,000,000 euros make
    // 6,559,570,000 and give 2147483647.
    return static_cast<int32_t>(std::clamp(fcfa, Lowest, Highest));
}

TDateTime TrenteJours(TDateTime FromDate) {
    return FromDate + 30;
}

TDateTime GetEcheance(TDateTime ThePieceDate, const std::string& EcheanceMode) {
    return EcheanceMode == "comptant" ? ThePieceDate + 7 : TrenteJours(ThePieceDate);
}

void LimitTMemoSize(std::vector<std::string>& TheMemoLines, int TheMaxSize) {
    const auto count = static_cast<long long>(TheMemoLines.size());
    if (count <= TheMaxSize) {
        return;
    }
    // With 12 lines and a limit of 10, 3 go and 9 stay; min caps the removal at count when the
    // limit is zero or negative.
    const long long removed = std::min(count, count - TheMaxSize + 1);
    TheMemoLines.erase(TheMemoLines.begin(), TheMemoLines.begin() + removed);
}

int32_t Max(int32_t A, int32_t B) {
    return A > B ? A : B;
}
int32_t Min(int32_t A, int32_t B) {
    return A < B ? A : B;
}
int64_t Min(int64_t A, int64_t B) {
    return A < B ? A : B;
}
