// The one-walk debts against the lookups themselves: on random ledgers of the usual shape, with
// repeated keys, keys unlike their attribute, missing and doubled fields, unreadable amounts and
// dates and clients outside the ledger's list, every client's debt and score, what is left on every
// invoice, every client's invoices as they stood at a day, its open invoices, the due-date list's
// invoices, and every message reported meanwhile, must be the same, whether the whole ledger or only
// some clients were walked. A failing case names its seed.
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_factures.h"
#include "lformat_unit.h"
#include "lxml_text.h"
#include "support/ledger_builder.h"
#include "support/ledger_fixture.h"

namespace {

const std::vector<std::string> ClientCodes = {"0001", "0002", "0003", "0004", "0.5", "0;6", "0\\7", ""};
const std::vector<std::string> FactureCodes = {"FA1", "FA2", "FA3", "FA4", "FA5",  "FA6",
                                               "FA7", "F-8", "F;9", "F9;", "F\\0", ""};
const std::vector<std::string> Statuses = {"due", "partiel", "paye", "surpaye", "due", "partiel", ""};
const std::vector<std::string> Amounts = {"100", "50.5", "50,25", "12.349", "33.33", "-20", "x", "", "1;2"};
const std::vector<std::string> Dates = {
    "01/05/2021", "15/04/2021", "20/05/2021", "02/05/2021", "31/02/2021", "1/5/21", ""};
const std::vector<std::string> Indexes = {"1", "2", "3", "1", "2", "", "1;2", "3;"};
const std::vector<std::string> Societes = {"PHARMACIE <b>DU</b> LAC", "=1+1\nSANTE\x01", "", "A;B"};

class TRandomDebtLedger {
public:
    explicit TRandomDebtLedger(uint64_t Seed) : fRandom(Seed), fNoisy(Chance(50)) {}

    std::string Ledger() {
        pugi::xml_document doc;
        pugi::xml_node ledger = doc.append_child("ledger");
        for (size_t group = Noise(10) ? 2 : 1; group > 0; --group) {
            pugi::xml_node clients = ledger.append_child("clients");
            for (size_t c = 1 + Below(4); c > 0; --c) {
                Client(clients);
            }
        }
        // A client where no path of the ledger leads.
        if (Noise(10)) {
            Client(ledger.append_child("archives"));
        }
        return XMLDocumentText(doc);
    }

private:
    size_t Below(size_t N) { return fRandom() % N; }
    bool Chance(int Percent) { return Below(100) < static_cast<size_t>(Percent); }
    // An irregularity: only in noisy ledgers, so that clean ones take the walk for every client.
    bool Noise(int Percent) { return fNoisy && Chance(Percent); }
    // Mostly the first values of a pool, plain ones; now and then any.
    const std::string& Pick(const std::vector<std::string>& Pool, size_t Plain) {
        return Pool[Below(Chance(fNoisy ? 85 : 97) ? Plain : Pool.size())];
    }

    void Field(pugi::xml_node Parent, const char* Name, const std::string& Text) {
        for (size_t copies = Noise(5) ? 2 : Noise(4) ? 0 : 1; copies > 0; --copies) {
            pugi::xml_node field = Parent.append_child(Name);
            if (Noise(2)) {
                field.append_child("x").text().set(Text.c_str()); // an element where a text is expected
            } else if (!Text.empty()) {
                field.text().set(Text.c_str());
            }
        }
    }
    // An element carrying its key twice, as the attribute and as a field, the two now and then unlike.
    pugi::xml_node Keyed(pugi::xml_node Parent, const char* Name, const char* Key, const std::string& Value,
                         const std::string& Other) {
        pugi::xml_node element = Parent.append_child(Name);
        if (!Noise(4)) {
            element.append_attribute(Key).set_value((Noise(8) ? Other : Value).c_str());
        }
        Field(element, Key, Value);
        return element;
    }

    void Client(pugi::xml_node Clients) {
        pugi::xml_node client = Keyed(Clients, "client", "code", Pick(ClientCodes, 4), Pick(ClientCodes, 4));
        for (size_t group = Noise(5) ? 2 : 1; group > 0; --group) {
            pugi::xml_node factures = client.append_child("factures");
            for (size_t f = Below(4); f > 0; --f) {
                Facture(factures);
            }
        }
    }

    void Facture(pugi::xml_node Factures) {
        pugi::xml_node facture =
            Keyed(Factures, "facture", "code", Pick(FactureCodes, 7), Pick(FactureCodes, 7));
        Field(facture, "status_comptable", Pick(Statuses, 6));
        Field(facture, "date", Pick(Dates, 4));
        Field(facture, "montant_ttc", Pick(Amounts, 6));
        Field(facture, "societe", Pick(Societes, 2));
        for (size_t group = Noise(5) ? 2 : Chance(70) ? 1 : 0; group > 0; --group) {
            pugi::xml_node paiements = facture.append_child("paiements");
            for (size_t p = 1 + Below(3); p > 0; --p) {
                const std::string index = std::to_string(++fPaiementIndex);
                pugi::xml_node paiement = Keyed(paiements, "paiement", "index",
                                                Noise(10) ? Pick(Indexes, 5) : index, Pick(Indexes, 5));
                Field(paiement, "montant", Pick(Amounts, 6));
                Field(paiement, "date", Pick(Dates, 4));
            }
        }
        fPaiementIndex = Noise(10) ? 0 : fPaiementIndex; // indexes start again on the next invoice
    }

    std::mt19937_64 fRandom;
    bool fNoisy;
    size_t fPaiementIndex = 0;
};

// Every bit of a double, so that a sum made in another order shows.
std::string Exact(TMoney Value) {
    return std::to_string(Value.Millionths());
}

class DebtSnapshotTest : public TLedgerTest {
protected:
    void SetUp() override { SetNow(EncodeDateTime(2021, 6, 1, 12, 0, 0)); }
    void TearDown() override { ResetNow(); }

    // The day the invoices are asked as at: two of the dates written fall after it.
    static TDateTime AsAt() { return EncodeDate(2021, 5, 1); }

    // What each client owes and scores, asked in the order the grid and the scores ask, what is left
    // on each invoice, and every message reported meanwhile.
    template <typename TDebtsLike> std::vector<std::string> Answers(const TDebtsLike& Debts) {
        fMessages.Clear();
        std::vector<std::string> answers;
        for (const std::string& code : ClientCodes) {
            answers.push_back(code + " " + Exact(Debts.DetteClient(code)));
        }
        for (const std::string& code : ClientCodes) {
            answers.push_back(code + " " + std::to_string(Debts.ScoreClientStrict(code)));
        }
        for (const std::string& code : FactureCodes) {
            answers.push_back(code + " " + Exact(Debts.ResteDuSurFacture(code)));
        }
        return WithMessages(answers);
    }

    // Each client's invoices as they stood at the day, and every message reported meanwhile.
    template <typename TFacturesAsAtOf>
    std::vector<std::string> AsAtAnswers(const TFacturesAsAtOf& FacturesAsAt) {
        fMessages.Clear();
        std::vector<std::string> answers;
        for (const std::string& code : ClientCodes) {
            for (const TFactureAsAt& facture : FacturesAsAt(code)) {
                answers.push_back(code + " " + facture.Code + " " +
                                  (facture.Date ? DateToStr(*facture.Date) : "-") + " " + facture.Status +
                                  " " + Exact(facture.Reste));
            }
        }
        return WithMessages(answers);
    }

    // Each client's open invoices, and every message reported meanwhile.
    template <typename TOpenFacturesOf> std::vector<std::string> OpenAnswers(const TOpenFacturesOf& Open) {
        fMessages.Clear();
        std::vector<std::string> answers;
        for (const std::string& code : ClientCodes) {
            for (const TOpenFacture& facture : Open(code)) {
                answers.push_back(code + " " + facture.Code + " " + facture.Status + " " + facture.Date +
                                  " " + facture.Montant);
            }
        }
        return WithMessages(answers);
    }

    static std::string Listed(std::string_view Client, std::string_view Code, std::string_view Date,
                              std::string_view Montant, std::string_view Societe, TMoney Reste) {
        return std::string(Client) + " " + std::string(Code) + " " + std::string(Date) + " " +
               std::string(Montant) + " " + std::string(Societe) + " " + Exact(Reste);
    }

    // The invoices of each status the due-date list shows, read as its lookups read them, and every
    // message reported meanwhile.
    std::vector<std::string> ListedByLookups(const TXMLDBManager& Store, const TDebts& Debts) {
        fMessages.Clear();
        std::vector<std::string> answers;
        for (const std::string status : {"due", "partiel"}) {
            for (const std::string& code : LedgerFields(Store.Get(
                     "clients.client.factures.facture.status_comptable=" + EscapedKey(status) + "..code",
                     -1))) {
                const std::string client = Store.Get(FactureOwnerPath(code), 1);
                const std::string facture = FacturePath(client, code);
                answers.push_back(Listed(client, code, Store.Get(facture + ".date", 1),
                                         Store.Get(facture + ".montant_ttc", 1),
                                         Store.Get(facture + ".societe", 1), Debts.ResteDuSurFacture(code)));
            }
        }
        return WithMessages(answers);
    }

    // The same from the walk, which reports nothing.
    std::vector<std::string> ListedByWalk(const TDebtSnapshot::TLedgerOrder& Clients) {
        fMessages.Clear();
        std::vector<std::string> answers;
        for (const std::string status : {"due", "partiel"}) {
            for (const auto* entry : Clients) {
                for (const TWalkedFacture& facture : *entry->second.Open) {
                    if (facture.Status == status) {
                        answers.push_back(Listed(entry->first, facture.Code, facture.Date, facture.Montant,
                                                 *facture.Societe, facture.Reste));
                    }
                }
            }
        }
        return WithMessages(answers);
    }

    std::vector<std::string> WithMessages(std::vector<std::string> Answers) const {
        Answers.insert(Answers.end(), fMessages.Lines().begin(), fMessages.Lines().end());
        Answers.insert(Answers.end(), fMessages.Shown().begin(), fMessages.Shown().end());
        return Answers;
    }

    void ExpectSameAnswers(const std::string& Ledger) {
        // Read only: nothing is saved, so hundreds of cases cost no disk flush.
        WriteWholeFile(LedgerFile, Ledger);
        TXMLDBManager store(LedgerFile, TOpenMode::ReadOnly);
        const TDebts debts(store);
        const auto expected = Answers(debts);
        const auto expectedOpen =
            OpenAnswers([&store](const std::string& Code) { return OpenFactures(store, Code); });
        const TDebtSnapshot snapshot(store, debts);
        const TDebtSnapshot some(store, debts, ClientCodes);
        for (const TDebtSnapshot* walked : {&snapshot, &some}) {
            ASSERT_EQ(Answers(*walked), expected);
            ASSERT_EQ(OpenAnswers([walked](const std::string& Code) { return walked->OpenFactures(Code); }),
                      expectedOpen);
            for (const std::string& code : ClientCodes) {
                ASSERT_EQ(walked->HasFactures(code), HasFactureCodes(store, code)) << code;
            }
        }
        ASSERT_EQ(some.EveryClient(), nullptr);
        if (const TDebtSnapshot::TLedgerOrder* everyClient = snapshot.EveryClient()) {
            ++fWalkedLists;
            const auto expectedList = ListedByLookups(store, debts);
            ASSERT_EQ(ListedByWalk(*everyClient), expectedList);
        }
        const auto expectedAsAt =
            AsAtAnswers([&debts](const std::string& Code) { return debts.FacturesAsAt(Code, AsAt()); });
        const TDebtSnapshot dated(store, debts, AsAt());
        ASSERT_EQ(AsAtAnswers([&dated](const std::string& Code) { return dated.FacturesAsAt(Code); }),
                  expectedAsAt);
    }

    // The ledgers whose due-date list the walk gave.
    int fWalkedLists = 0;
};

TEST_F(DebtSnapshotTest, AnswersAsTheLookupsDoOnRandomLedgers) {
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameAnswers(TRandomDebtLedger(seed).Ledger());
    }
    EXPECT_GT(fWalkedLists, 50);
}

// A key whose text ends with ';' reads as itself alone, but in the list of its siblings it leaves an
// empty field, which the lookups then ask for (with a warning) and count as nothing.
TEST_F(DebtSnapshotTest, AKeyEndingWithASeparatorIsLeftToTheLookups) {
    for (const std::string& xml :
         {LedgerXml({{"0001", {{"FA1", "due", "01/05/2021", "100", {{"1;", "", "30"}, {"2", "", "20"}}}}}}),
          LedgerXml(
              {{"0001", {{"FA1;", "due", "01/05/2021", "100"}, {"FA2", "due", "01/05/2021", "50"}}}})}) {
        std::string ledger = xml;
        // The attributes without the ';', as a lookup by the trimmed key would find them.
        for (const char* key : {"index=\"1;\"", "code=\"FA1;\""}) {
            const size_t at = ledger.find(key);
            if (at != std::string::npos) {
                ledger.erase(ledger.find(';', at), 1);
            }
        }
        SCOPED_TRACE(ledger);
        ExpectSameAnswers(ledger);
        EXPECT_FALSE(fMessages.Warnings().empty());
    }
}

TEST_F(DebtSnapshotTest, AChangeAfterTheWalkIsSeen) {
    TXMLDBManager& store = Open();
    const TDebts debts(store);
    const TDebtSnapshot snapshot(store, debts);
    EXPECT_EQ(snapshot.DetteClient("0456"), TMoney());
    store.Put("clients.client-code=0456.factures.facture-code=FA20001.montant_ttc=80");
    EXPECT_EQ(snapshot.DetteClient("0456"), TMoney::FromCents(8000));
    EXPECT_EQ(snapshot.ScoreClientStrict("0456"), 100);
}

} // namespace
