// Every figure the server computes from the ledger's amounts, over random ledgers, against a small
// reference that sums exact decimals its own way: what is due on each invoice, each client's debt,
// the statements' totals, the country's total and the aged balance's cells.
#include <cmath>
#include <map>
#include <random>

#include "ledger/debt_snapshot.h"
#include "reports/balance_agee.h"
#include "server/report_fixture.h"
#include "support/money.h"

namespace {

// The reference: an amount as a whole number of thousandths, read digit by digit from the ledger's
// text. The generated amounts have at most three decimals, so every sum below is exact.
using TThousandths = long long;

TThousandths Thousandths(const std::string& Text) {
    const bool negative = Text[0] == '-';
    TThousandths whole = 0;
    TThousandths fraction = 0;
    int decimals = -1;
    for (const char c : Text.substr(negative ? 1 : 0)) {
        if (c == ',' || c == '.') {
            decimals = 0;
        } else if (decimals < 0) {
            whole = whole * 10 + (c - '0');
        } else {
            fraction = fraction * 10 + (c - '0');
            ++decimals;
        }
    }
    for (int d = std::max(decimals, 0); d < 3; ++d) {
        fraction *= 10;
    }
    const TThousandths value = whole * 1000 + fraction;
    return negative ? -value : value;
}

__extension__ typedef __int128 TWide;

// Numerator / Denominator rounded to the nearest, halves to even, as the schoolbook does it.
TThousandths HalfEven(TWide Numerator, TWide Denominator) {
    const bool negative = Numerator < 0;
    const TWide size = negative ? -Numerator : Numerator;
    TWide quotient = size / Denominator;
    const TWide twice = 2 * (size % Denominator);
    if (twice > Denominator || (twice == Denominator && quotient % 2 == 1)) {
        ++quotient;
    }
    return static_cast<TThousandths>(negative ? -quotient : quotient);
}

std::string Grouped(TThousandths Size) {
    std::string whole = std::to_string(Size);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
        whole.insert(static_cast<size_t>(at), " ");
    }
    return whole;
}

// "1 234,56": grouped, two decimals, halves to even; the value is in thousandths.
std::string ReferenceText(TThousandths Value) {
    const TThousandths cents = HalfEven(Value, 10);
    const std::string fraction = std::to_string(std::abs(cents) % 100);
    return (cents < 0 ? "-" : "") + Grouped(std::abs(cents) / 100) + "," + (fraction.size() < 2 ? "0" : "") +
           fraction;
}

// In CFA francs at 655,957 per euro, grouped.
std::string ReferenceFCFA(TThousandths Value) {
    const TThousandths fcfa = HalfEven(TWide(Value) * 655957, 1'000'000);
    return (fcfa < 0 ? "-" : "") + Grouped(std::abs(fcfa));
}

// The amounts of a statement's invoice lines ("Facture", "Solde sur", "Trop percu sur"), summed.
TThousandths SumOfLines(const std::vector<std::string>& Lines) {
    TThousandths sum = 0;
    for (const std::string& line : Lines) {
        if (!line.starts_with("Facture ") && !line.starts_with("Solde sur ") &&
            !line.starts_with("Trop percu sur ")) {
            continue;
        }
        const size_t end = line.rfind(" euros");
        // The amount follows the date's blanks; its own blanks group its thousands.
        size_t begin = line.find_first_not_of(' ', line.find(' ', line.find(" du ") + 4));
        std::string amount;
        for (const char c : line.substr(begin, end - begin)) {
            if (c != ' ') {
                amount += c;
            }
        }
        sum += Thousandths(amount);
    }
    return sum;
}

TThousandths TruncatedToTheCent(TThousandths Value) {
    return Value / 10 * 10;
}

struct TReferenceFacture {
    std::string Code;
    std::string Status;
    int DaysAgo = 0;
    TThousandths Reste = 0;
};

struct TReferenceClient {
    std::string Code;
    std::string Pays;
    std::vector<TReferenceFacture> Factures;
    // What the client owes, truncated to the cent as it is served.
    TThousandths Dette = 0;
    // Every amount has at most two decimals: its printed lines then add up to its total.
    bool InCents = true;
};

// A random ledger of clients in three countries, with the amounts where binary sums go wrong.
class TRandomLedger {
public:
    explicit TRandomLedger(unsigned Seed) : fRandom(Seed) {}

    std::vector<TClientData> Build(std::vector<TReferenceClient>& Reference) {
        std::vector<TClientData> clients;
        const char* const pays[] = {"SENEGAL", "FRANCE", "CAMEROUN"};
        for (int c = 0; c < 24; ++c) {
            TClientData client{"0" + std::to_string(100 + c), {}};
            TReferenceClient reference{client.Code, pays[c % 3], {}};
            const int count = Between(1, 7);
            for (int f = 0; f < count; ++f) {
                AddFacture(client, reference, c * 10 + f);
            }
            reference.Dette = TruncatedToTheCent(reference.Dette);
            clients.push_back(std::move(client));
            Reference.push_back(std::move(reference));
        }
        return clients;
    }

private:
    int Between(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(fRandom); }

    // An amount in cents, now and then with a third decimal; a few very large ones.
    std::string Amount(TThousandths Largest, bool& InCents) {
        const TThousandths value = std::uniform_int_distribution<TThousandths>(1, Largest)(fRandom);
        if (Between(0, 9) == 0) {
            InCents = InCents && value % 10 == 0;
            return std::to_string(value / 1000) + "," + std::to_string(1000 + value % 1000).substr(1);
        }
        return std::to_string(value / 1000) + "," + std::to_string(100 + value % 1000 / 10).substr(1);
    }

    void AddFacture(TClientData& Client, TReferenceClient& Reference, int Number) {
        const TThousandths largest = Between(0, 20) == 0 ? 999'999'999'990 : 5'000'000;
        TFactureData facture{"FA" + std::to_string(10000 + Number), "", "",
                             Amount(largest, Reference.InCents)};
        TReferenceFacture reference{facture.Code, "", Between(0, 150), Thousandths(facture.Montant)};
        facture.Date = DateToStr(EncodeDate(2021, 6, 1) - reference.DaysAgo);
        const int paiements = Between(0, 3);
        for (int p = 0; p < paiements; ++p) {
            // Mostly a part of what is left; now and then the rest exactly, or more than the rest.
            const int kind = Between(0, 3);
            TThousandths paid = kind == 0 ? reference.Reste
                                : kind == 1
                                    ? reference.Reste + Between(1, 5000) * 10
                                    : std::max<TThousandths>(reference.Reste / Between(2, 4) / 10 * 10, 10);
            std::string text =
                std::to_string(paid / 1000) + "," + std::to_string(1000 + paid % 1000).substr(1);
            if (paid <= 0) {
                break;
            }
            reference.Reste -= Thousandths(text);
            facture.Paiements.push_back({std::to_string(p + 1), facture.Date, text});
        }
        reference.Status = reference.Reste < 0                              ? "surpaye"
                           : reference.Reste == 0                           ? "paye"
                           : reference.Reste < Thousandths(facture.Montant) ? "partiel"
                                                                            : "due";
        // Now and then an invoice marked paid that is not: it counts for nothing.
        if (reference.Status == "partiel" && Between(0, 9) == 0) {
            reference.Status = "paye";
        }
        facture.Status = reference.Status;
        if (reference.Status != "paye") {
            Reference.Dette += reference.Reste;
        }
        Client.Factures.push_back(std::move(facture));
        Reference.Factures.push_back(std::move(reference));
    }

    std::mt19937 fRandom;
};

class MoneyDifferentialTest : public TReportFixture {
protected:
    void Load(unsigned Seed) {
        fReference.clear();
        LoadLedger(TRandomLedger(Seed).Build(fReference));
        std::vector<std::string> base;
        for (const TReferenceClient& client : fReference) {
            // Hostile text in the company: it changes no figure.
            base.push_back(client.Code + ";<b>" + client.Code + "</b> =1+1;BP 1;DOUALA;" + client.Pays +
                           ";;;");
        }
        LoadClientBase(base);
    }

    std::vector<std::string> PreviewTexts() const {
        std::vector<std::string> texts;
        for (const TRichParagraph& paragraph : fConsole.RichMemo1.Paragraphs) {
            texts.push_back(paragraph.Text());
        }
        return texts;
    }

    // The text of the first paragraph of the preview that begins with Start.
    std::string Paragraph(const std::string& Start) const {
        for (const TRichParagraph& paragraph : fConsole.RichMemo1.Paragraphs) {
            if (paragraph.Text().starts_with(Start)) {
                return paragraph.Text();
            }
        }
        return "(no " + Start + ")";
    }

    std::vector<TReferenceClient> fReference;
};

TEST_F(MoneyDifferentialTest, EveryFigureIsTheExactDecimalOne) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Load(seed);
        const TDebtSnapshot walked(*fStore, *fDebts);
        std::map<std::string, TThousandths> countryTotals;
        for (const TReferenceClient& client : fReference) {
            SCOPED_TRACE(client.Code);
            for (const TReferenceFacture& facture : client.Factures) {
                SCOPED_TRACE(facture.Code);
                const TMoney reste = TMoney::FromMillionths(facture.Reste * 1000);
                EXPECT_EQ(fDebts->ResteDuSurFacture(facture.Code), reste);
                EXPECT_EQ(walked.ResteDuSurFacture(facture.Code), reste);
            }
            const TMoney dette = TMoney::FromMillionths(client.Dette * 1000);
            EXPECT_EQ(fDebts->DetteClient(client.Code), dette);
            EXPECT_EQ(walked.DetteClient(client.Code), dette);

            ASSERT_NE(Request("RELEVECLIENT", client.Code), "");
            EXPECT_EQ(Paragraph("TOTAL DU"),
                      "TOTAL DU :\t\t" + ReferenceText(client.Dette) + " euros" +
                          (client.Pays == "FRANCE" ? "" : " soit " + ReferenceFCFA(client.Dette) + "  FCFA"));
            if (client.InCents) {
                EXPECT_EQ(SumOfLines(PreviewTexts()), client.Dette);
            }
            if (client.Dette > 0) {
                countryTotals[client.Pays] += client.Dette;
            }
        }
        for (const auto& [pays, total] : countryTotals) {
            const std::string part = pays == "CAMEROUN" ? "CAMEROUN-DOUALA" : pays;
            SCOPED_TRACE(part);
            ASSERT_NE(Request("RELEVEPAYSVILLE", part), "");
            EXPECT_EQ(Paragraph("TOTAL AU"), "TOTAL AU 01/06/2021 : " + ReferenceText(total) + " euros");
        }

        // The aged balance as at today: every payment is dated on its invoice's day, so as it stands.
        const TAgedBalance balance = fParts->BalanceAgee.Build(Now());
        std::map<std::string, std::array<TThousandths, AgeColumnCount>> cells;
        for (const TReferenceClient& client : fReference) {
            if (client.Dette <= 0) {
                continue;
            }
            auto& columns = cells[client.Code];
            columns = {};
            for (const TReferenceFacture& facture : client.Factures) {
                if (facture.Status == "due" || facture.Status == "partiel") {
                    columns[AgeColumnOf(facture.DaysAgo - 30)] += facture.Reste;
                }
            }
        }
        ASSERT_EQ(balance.Clients.size(), cells.size());
        for (const TAgedClient& client : balance.Clients) {
            SCOPED_TRACE(client.Code);
            for (size_t column = 0; column < AgeColumnCount; ++column) {
                EXPECT_EQ(client.Euros.Columns[column],
                          TMoney::FromMillionths(cells[client.Code][column] * 1000));
            }
        }
    }
}

} // namespace
