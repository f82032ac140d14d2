/*
 * Draws a made-up office from one random generator and writes it in two forms, the client file and
 * the ledger XML. GenerateBenchData first draws the clients, then the invoice dates, the owners,
 * and the amounts with their payments, grouping the invoices by client. A last pass over the
 * clients writes the XML through TLedgerWriter and collects the codes and the busiest client and
 * country. All draws share one generator state, so adding, removing or moving a draw changes the
 * data drawn after it.
 */
#include "bench_ledger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

#include "lformat_unit.h"

namespace {

// Each size has ten invoices per client. Clients must not exceed Factures, or some clients would
// be left without an invoice.
const TBenchSize Sizes[] = {{"S", 200, 2000}, {"M", 2000, 20000}, {"L", 9000, 90000}};

// Five years of invoices; payments come up to eight months after their invoice.
constexpr int LedgerYears = 5;
// Leap days are not counted: the offsets run from 0 to 1824 days after 1 December 2021, so the
// last possible invoice date is 29 November 2026.
constexpr int DaysPerYear = 365;
constexpr int LatestPaymentDays = 240;
constexpr int MaxPaiementsPerFacture = 3;
// Amounts are kept in whole cents, here 50.00 to 20000.00, so that splitting a payment loses
// nothing to rounding.
constexpr int64_t MinFactureCents = 5000;
constexpr int64_t MaxFactureCents = 2000000;
// Invoice numbers have five digits after "FA"; the first one leaves room for 90 000 invoices.
constexpr int FirstFactureNumber = 10000;

struct TCity {
    const char* Country;
    const char* City;
};
// Cameroon three times over, since its statement is split by city.
constexpr std::array<TCity, 13> Cities = {{{"CAMEROUN", "DOUALA"},
                                           {"CAMEROUN", "YAOUNDE"},
                                           {"CAMEROUN", "BAFOUSSAM"},
                                           {"SENEGAL", "DAKAR"},
                                           {"COTE D'IVOIRE", "ABIDJAN"},
                                           {"BENIN", "COTONOU"},
                                           {"MALI", "BAMAKO"},
                                           {"NIGER", "NIAMEY"},
                                           {"TOGO", "LOME"},
                                           {"BURKINA FASO", "OUAGADOUGOU"},
                                           {"GABON", "LIBREVILLE"},
                                           {"GUINEE", "CONAKRY"},
                                           {"FRANCE", "MARSEILLE"}}};
constexpr std::array<const char*, 10> CompanyWords = {"DU CENTRE", "DE LA GARE",  "DE LA PAIX", "DU MARCHE",
                                                      "ESPOIR",    "SOLIDARITE",  "DU PLATEAU", "DU PORT",
                                                      "LA GRACE",  "SAINT MICHEL"};
// The empty note is drawn like the others and gives an empty element in the ledger.
constexpr std::array<const char*, 4> PaiementNotes = {"virement", "cheque", "especes", ""};
constexpr std::array<const char*, 3> ClientNotes = {"relancer en mai", "payera fin de mois",
                                                    "appeler le gerant"};

struct TGenPaiement {
    int64_t Cents;
    TDateTime Date;
    const char* Note;
};

// Number, Date and Cents are filled in first; Pay then sets Status and Paiements from them.
struct TGenFacture {
    int Number;
    TDateTime Date;
    int64_t Cents;
    const char* Status;
    std::vector<TGenPaiement> Paiements;
};

// Wraps the one random engine that every draw of the data goes through. The standard leaves the
// algorithms of the distributions and of shuffle to the library, so a seed gives the same data
// only with the same standard library.
class TGenerator {
public:
    explicit TGenerator(uint32_t Seed) : fRandom(Seed) {}

    // From 0 to Bound - 1, so Bound must be at least 1; Between includes both its ends.
    int Below(int Bound) { return std::uniform_int_distribution<int>(0, Bound - 1)(fRandom); }
    int64_t Between(int64_t Low, int64_t High) {
        return std::uniform_int_distribution<int64_t>(Low, High)(fRandom);
    }
    double Unit() { return std::uniform_real_distribution<double>(0, 1)(fRandom); }
    template <typename T, size_t N> T Pick(const std::array<T, N>& Items) {
        return Items[static_cast<size_t>(Below(static_cast<int>(N)))];
    }

    // The owner of every invoice in date order: each client once, the rest to a few clients more
    // than to the others (the square of a uniform draw favours the first clients).
    std::vector<int> Owners(int Clients, int Factures) {
        std::vector<int> owners(static_cast<size_t>(Factures));
        for (int i = 0; i < Factures; ++i) {
            // With 200 clients a draw of 0.5 gives 0.25 * 200, client 50: half of the remaining
            // invoices go to the first quarter of the clients. The modulo keeps the index in range
            // should the product round up to Clients.
            owners[static_cast<size_t>(i)] =
                i < Clients ? i : static_cast<int>(std::pow(Unit(), 2) * Clients) % Clients;
        }
        // Without the shuffle the oldest invoices would go one to each client in index order,
        // since the caller pairs this list with the sorted dates.
        std::shuffle(owners.begin(), owners.end(), fRandom);
        return owners;
    }

    // A quarter unpaid, then partly paid, paid, and a few overpaid; one to three payments each.
    void Pay(TGenFacture& Facture) {
        // One draw picks the status: 25% "due", 30% "partiel", 40% "paye" and 5% "surpaye".
        const double draw = Unit();
        if (draw < 0.25) {
            Facture.Status = "due";
            return;
        }
        int64_t total = Facture.Cents;
        if (draw < 0.55) {
            Facture.Status = "partiel";
            // Between 10 and 90 percent, so something is paid and something is left: 37 percent of
            // 5000 cents is 1850.
            total = Facture.Cents * Between(10, 90) / 100;
        } else if (draw < 0.95) {
            Facture.Status = "paye";
        } else {
            Facture.Status = "surpaye";
            // Overpaid by 1.00 to 50.00.
            total += Between(100, 5000);
        }
        const int count = 1 + Below(MaxPaiementsPerFacture);
        std::vector<int> days(static_cast<size_t>(count));
        for (int& day : days) {
            day = Below(LatestPaymentDays);
        }
        // The payments are numbered in the order they are added here, so sorting makes the numbers
        // follow the dates.
        std::sort(days.begin(), days.end());
        int64_t left = total;
        for (int i = 0; i < count; ++i) {
            // Each payment takes an even share of what is left, moved a little up or down, and the
            // last takes the rest, so the sum is exactly total. For 9000 cents in three payments
            // the first is 3000 plus or minus at most 300. Even the smallest total, 500 cents,
            // gives positive payments.
            const int64_t cents =
                i + 1 == count ? left : left / (count - i) + Between(-left / 10, left / 10) / count;
            left -= cents;
            Facture.Paiements.push_back(
                {cents, Facture.Date + days[static_cast<size_t>(i)], Pick(PaiementNotes)});
        }
    }

private:
    std::mt19937 fRandom;
};

std::string ClientCode(int Index) {
    std::string code = std::to_string(Index + 1);
    // Pads to four digits, so index 0 gives "0001". The min keeps the subtraction from wrapping
    // below zero when the number is longer than that.
    return std::string(4 - std::min<size_t>(4, code.size()), '0') + code;
}

// The words repeat every ten clients and the number keeps the names apart: index 0 gives
// "PHARMACIE DU CENTRE 1" and index 10 "PHARMACIE DU CENTRE 11". The client file and the invoices
// both take the name from here, so they agree.
std::string Company(int Index) {
    return std::string("PHARMACIE ") + CompanyWords[static_cast<size_t>(Index) % CompanyWords.size()] + " " +
           std::to_string(Index + 1);
}

std::string FactureCode(int Number) {
    return "FA" + std::to_string(Number);
}

// Invoice amounts come from the workstations with a decimal point; payments are stored as the
// server rewrites them, with a decimal comma and no trailing zeros.
std::string FactureAmount(int64_t Cents) {
    // 123405 cents give "1234.05": the remainder 5 needs its leading zero.
    const std::string cents = std::to_string(Cents % 100);
    return std::to_string(Cents / 100) + "." + (cents.size() == 1 ? "0" : "") + cents;
}

// Builds the ledger as one growing string, two blanks of indent per Depth. It keeps no stack of
// open elements, so the caller must pair each Open with a Close of the same depth and name. Text
// goes in as it is and must hold no character that XML reserves.
class TLedgerWriter {
public:
    explicit TLedgerWriter(size_t Reserve) {
        fXml.reserve(Reserve);
        fXml += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger>\n  <clients>\n";
    }
    void Open(int Depth, const std::string& Name, const char* Attribute, const std::string& Key) {
        Indent(Depth);
        fXml += "<" + Name + " " + Attribute + "=\"" + Key + "\">\n";
        // The key is written twice, as the attribute and as the first child element, which is
        // named "index" for a payment and "code" for the rest.
        Element(Depth + 1, Name == "paiement" ? "index" : "code", Key);
    }
    void Open(int Depth, const char* Name) {
        Indent(Depth);
        fXml += std::string("<") + Name + ">\n";
    }
    void Close(int Depth, const std::string& Name) {
        Indent(Depth);
        fXml += "</" + Name + ">\n";
    }
    void Element(int Depth, const char* Name, const std::string& Text) {
        Indent(Depth);
        fXml += Text.empty() ? std::string("<") + Name + "/>\n"
                             : std::string("<") + Name + ">" + Text + "</" + Name + ">\n";
    }
    // Moving the text out lets the ending be appended to the same buffer instead of a copy of the
    // whole ledger. The writer is spent afterwards, so this comes last.
    std::string Finish() { return std::move(fXml) + "  </clients>\n</ledger>\n"; }

private:
    void Indent(int Depth) { fXml.append(static_cast<size_t>(Depth) * 2, ' '); }
    std::string fXml;
};

// Bytes per invoice in the written ledger, payments included, to reserve the text once.
constexpr size_t LedgerBytesPerFacture = 700;

// How the country statement names a client's country: Cameroon is listed by city.
std::string CountryStatement(const TCity& City) {
    // Made a std::string so that the text is compared and not the pointers. DOUALA gives
    // "CAMEROUN-DOUALA" and BAFOUSSAM "CAMEROUN-EXTERIEUR".
    if (std::string(City.Country) != "CAMEROUN") {
        return City.Country;
    }
    const std::string city = City.City;
    return "CAMEROUN-" + (city == "DOUALA" || city == "YAOUNDE" ? city : std::string("EXTERIEUR"));
}

} // namespace

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
// The name must match exactly, capitals included.
const TBenchSize* FindBenchSize(const std::string& Name) {
    for (const TBenchSize& size : Sizes) {
        if (size.Name == Name) {
            return &size;
        }
    }
    return nullptr;
}

// Needs at least one client and one invoice, because the last step picks the largest entry among
// the countries that hold invoices.
TBenchData GenerateBenchData(int Clients, int Factures, uint32_t Seed) {
    TGenerator random(Seed);
    TBenchData data;

    data.ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n";
    std::vector<std::string> countries;
    for (int client = 0; client < Clients; ++client) {
        const TCity& city = random.Pick(Cities);
        countries.push_back(CountryStatement(city));
        const std::string code = ClientCode(client);
        const std::string line =
            code + ";" + Company(client) + ";BP " + std::to_string(100 + random.Below(9000)) + ";" +
            city.City + ";" + city.Country + ";+237 6" + std::to_string(10000000 + random.Below(89999999)) +
            ";;pharmacie" + code + "@example.com";
        // Lines of 90 and 92 characters give 90 + 1 + 92 = 183: one separator between clients,
        // none before the first, and the heading line is not counted.
        data.BaseLength += line.size() + (client == 0 ? 0 : 1);
        data.ClientFile += line + "\n";
    }

    // Dates first, in order, so that invoice numbers grow with the date across clients.
    const TDateTime first = EncodeDate(2021, 12, 1);
    std::vector<int> days(static_cast<size_t>(Factures));
    for (int& day : days) {
        day = random.Below(LedgerYears * DaysPerYear);
    }
    std::sort(days.begin(), days.end());
    const std::vector<int> owners = random.Owners(Clients, Factures);
    std::vector<std::vector<TGenFacture>> byClient(static_cast<size_t>(Clients));
    // Clients in the order of their first invoice, which is the order the ledger lists them in. A
    // client without an invoice does not get in.
    std::vector<int> clientOrder;
    for (int i = 0; i < Factures; ++i) {
        std::vector<TGenFacture>& factures = byClient[static_cast<size_t>(owners[static_cast<size_t>(i)])];
        if (factures.empty()) {
            clientOrder.push_back(owners[static_cast<size_t>(i)]);
        }
        TGenFacture facture{FirstFactureNumber + i,
                            first + days[static_cast<size_t>(i)],
                            random.Between(MinFactureCents, MaxFactureCents),
                            "",
                            {}};
        // Pay reads the amount and the date, so both are set before the call.
        random.Pay(facture);
        data.PaiementCount += static_cast<int>(facture.Paiements.size());
        factures.push_back(std::move(facture));
    }

    std::map<std::string, size_t> facturesByCountry;
    size_t busiest = 0;
    TLedgerWriter ledger(static_cast<size_t>(Factures) * LedgerBytesPerFacture);
    for (const int client : clientOrder) {
        const std::string code = ClientCode(client);
        data.ClientCodes.push_back(code);
        const size_t held = byClient[static_cast<size_t>(client)].size();
        facturesByCountry[countries[static_cast<size_t>(client)]] += held;
        // Strictly greater, so on a tie the client listed first in the ledger is kept.
        if (held > busiest) {
            busiest = held;
            data.BusiestClient = code;
        }
        ledger.Open(2, "client", "code", code);
        ledger.Open(3, "factures");
        for (const TGenFacture& facture : byClient[static_cast<size_t>(client)]) {
            const std::string factureCode = FactureCode(facture.Number);
            // Collected client by client, so the codes are not in number order.
            data.FactureCodes.push_back(factureCode);
            ledger.Open(4, "facture", "code", factureCode);
            ledger.Element(5, "status_comptable", facture.Status);
            ledger.Element(5, "date", DateToStr(facture.Date));
            ledger.Element(5, "societe", Company(client));
            ledger.Element(5, "montant_ttc", FactureAmount(facture.Cents));
            // An unpaid invoice gets no "paiements" element at all, rather than an empty one.
            if (!facture.Paiements.empty()) {
                ledger.Open(5, "paiements");
                int index = 0;
                for (const TGenPaiement& paiement : facture.Paiements) {
                    ledger.Open(6, "paiement", "index", std::to_string(++index));
                    ledger.Element(7, "date", DateToStr(paiement.Date));
                    ledger.Element(7, "montant", FloatToStr(static_cast<double>(paiement.Cents) / 100));
                    ledger.Element(7, "note", paiement.Note);
                    ledger.Close(6, "paiement");
                }
                ledger.Close(5, "paiements");
            }
            ledger.Close(4, "facture");
        }
        ledger.Close(3, "factures");
        // About one client in seven carries a note.
        if (random.Below(7) == 0) {
            ledger.Element(3, "notes_publiques", random.Pick(ClientNotes));
        }
        ledger.Close(2, "client");
    }
    data.LedgerXml = ledger.Finish();
    // On a tie max_element keeps the first entry, which in a map is the first name in alphabetical
    // order.
    data.LargestCountry = std::max_element(facturesByCountry.begin(), facturesByCountry.end(),
                                           [](const auto& A, const auto& B) { return A.second < B.second; })
                              ->first;
    return data;
}
