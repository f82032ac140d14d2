#pragma once
// An amount of euros held exactly: a whole number of millionths of a euro in 64 bits. Sums,
// differences and the truncation to the cent are exact, so the lines of a statement add up to its
// total; a binary floating sum of 100,10 - 33,37 lies just below 66,73 and truncates to 66,72.
//
// The ledger writes cents; millionths keep exact any amount written with up to six decimals, which
// leaves the thousandth that decides whether an invoice is paid well inside the exact range.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TMoney {
public:
    // Millionths per euro.
    static constexpr int64_t Scale = 1'000'000;
    // The largest amount a text may give, in whole euros: nine thousand billion, near the end of
    // the 64-bit range, where sums saturate.
    static constexpr int64_t LargestEuros = 9'000'000'000'000;

    constexpr TMoney() = default;
    static constexpr TMoney FromMillionths(int64_t Millionths) { return TMoney(Millionths); }
    static constexpr TMoney FromCents(int64_t Cents) { return TMoney(Cents * (Scale / 100)); }
    // The amount of a text SM.IsAReal accepts ("12,34", "-3.5", "100"), digits after the sixth
    // decimal rounded half to even; nothing for any other text, or beyond LargestEuros either way.
    static std::optional<TMoney> FromText(std::string_view Text);

    constexpr int64_t Millionths() const { return fMillionths; }
    constexpr bool IsZero() const { return fMillionths == 0; }

    // Sums saturate at the ends of the range rather than wrap.
    TMoney operator+(TMoney Other) const;
    TMoney operator-(TMoney Other) const;
    TMoney operator-() const { return *this * -1; }
    TMoney operator*(int64_t Factor) const;
    TMoney& operator+=(TMoney Other) { return *this = *this + Other; }
    TMoney& operator-=(TMoney Other) { return *this = *this - Other; }
    constexpr auto operator<=>(const TMoney&) const = default;

    // Toward zero to the cent: 12,349 gives 12,34 and -3,257 gives -3,25.
    TMoney TruncatedToTheCent() const;
    // Rounded to the nearest cent, resp. whole euro, halves to the even neighbour.
    int64_t RoundedCents() const;
    int64_t RoundedEuros() const;
    // In CFA francs at the fixed parity of 655,957 per euro, rounded to the unit, halves to even.
    int64_t FCFA() const;

    // Rounded to NbDec decimals (0 to 6), halves to even, and written as FloatToStr writes a number:
    // a decimal comma, no trailing zero ("66,73", "-10", "0").
    std::string Text(int NbDec = 6) const;
    // Rounded to NbDec decimals (0 to 6), halves to even, the thousands grouped by Thousands when it
    // is not 0: "1 234,56".
    std::string FixedText(int NbDec, char Thousands = 0) const;
    // For drawing only (charts): never for a sum.
    double ToDouble() const { return static_cast<double>(fMillionths) / Scale; }

private:
    constexpr explicit TMoney(int64_t Millionths) : fMillionths(Millionths) {}
    int64_t fMillionths = 0;
};

// The amount a ledger text gives, as MyStrToFloat reads it: 0, with the error MyStrToFloat reports,
// for a text that is not one.
TMoney MyStrToMoney(const std::string& TheStr);
