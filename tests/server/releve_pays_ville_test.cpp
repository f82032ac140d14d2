/*
 * Asks the server for the statement of a country, or of a part of Cameroon, and checks the report
 * it leaves in the preview. A test loads a ledger of invoices, then a client base that gives the
 * same codes a name, a city and a country. Request returns the RTF reply, while the paragraphs
 * stay in fConsole.RichMemo1, where Preview, PreviewText and Companies read them. A new request
 * replaces the preview, so it has to be read before the next one.
 */
#include "server/report_fixture.h"

namespace {

class RelevePaysVilleTest : public TReportFixture {
protected:
    // The company lines of the statement, in their order.
    std::vector<std::string> Companies() const {
        // A company line has no marker of its own, so it is known by its font. The grand total is
        // written in that same font, which is why its prefix is excluded below.
        const TFontParams company{"Times new roman", 14, {true, false, false}};
        std::vector<std::string> companies;
        for (const TRichParagraph& paragraph : fConsole.RichMemo1.Paragraphs) {
            // Blank lines of the report have no run, so emptiness is tested before Runs[0] is
            // read.
            if (!paragraph.Runs.empty() && paragraph.Runs[0].Font == company &&
                !paragraph.Text().starts_with("TOTAL AU ")) {
                companies.push_back(paragraph.Text());
            }
        }
        return companies;
    }
};

} // namespace

// Blocks follow the shortened company name, not the code: ALPHA (0202) precedes PAIX (0201). PAIX
// owes 1200 + (1000 - 400) + (1000 - 1100,50) = 1699,50, and the 250 of ALPHA brings the grand
// total to 1949,50.
TEST_F(RelevePaysVilleTest, StatementOfTheIndebtedClientsOfACountry) {
    LoadLedger({{"0201",
                 {{"FA20001", "due", "12/04/2021", "1200"},
                  {"FA20002", "partiel", "20/04/2021", "1000", {{"1", "01/05/2021", "400"}}},
                  {"FA20003", "paye", "21/04/2021", "90", {{"1", "01/05/2021", "90"}}},
                  // Overpaid: its own line, so the client's lines add up to its total.
                  {"FA20007", "surpaye", "22/04/2021", "1000", {{"1", "01/05/2021", "1100,50"}}}}},
                {"0202", {{"FA20004", "", "01/05/2021", "250"}}},
                {"0203", {{"FA20005", "paye", "01/05/2021", "70", {{"1", "01/05/2021", "70"}}}}},
                {"0204", {{"FA20006", "due", "01/05/2021", "70"}}}});
    LoadClientBase({"0201;PHARMACIE DE LA PAIX;MME DIOP;DAKAR;SENEGAL;+221 33 1;+221 77 2;",
                    // A debt without any open invoice, and the second telephone only.
                    "0202;PHARMACIE ALPHA;M. FALL;THIES;SENEGAL;;+221 77 3;",
                    // Owes nothing: no block.
                    "0203;PHARMACIE ZERO;;DAKAR;SENEGAL;;;", "0204;PHARMACIE DU LAC;;LYON;FRANCE;;;"});
    const std::string reply = Request("RELEVEPAYSVILLE", "SENEGAL");
    // In the amount columns the expected padding counts 2 for a character and 1 for a space: "1
    // 200,00" weighs 7 x 2 + 1 = 15, which leaves 6 spaces of 21, and "-100,50" weighs 14, which
    // leaves 7. FCFA amounts are whole: 1200 x 655,957 = 787 148,4 gives 787 148.
    EXPECT_EQ(Preview(), (std::vector<std::string>{
                             "",
                             "",
                             "",
                             "",
                             "<c>[b18]FACTURES SENEGAL DUES AU 01/06/2021",
                             "",
                             "",
                             "[b14]ALPHA",
                             "[i12]0202 M. FALL",
                             "",
                             "",
                             "<c>[bu12]Total du : 250,00 euros",
                             "",
                             "[b14]PAIX",
                             "[i12]0201 MME DIOP",
                             "[i12]+221 33 1 / +221 77 2",
                             "[b12]FA20001" + std::string(15, ' ') + "12/04/2021" + std::string(5 + 6, ' ') +
                                 "1 200,00 euros" + std::string(5 + 10, ' ') + "787 148 FCFA",
                             "[b12]Solde FA20002    20/04/2021" + std::string(5 + 9, ' ') + "600,00 euros" +
                                 std::string(5 + 10, ' ') + "393 574 FCFA",
                             "[b12]Trop percu sur FA20007 22/04/2021" + std::string(5 + 7, ' ') +
                                 "-100,50 euros" + std::string(5 + 10, ' ') + "-65 924 FCFA",
                             "",
                             "<c>[bu12]Total du : 1 699,50 euros",
                             "",
                             "",
                             "[b14]TOTAL AU 01/06/2021 : 1 949,50 euros",
                         }));
    EXPECT_TRUE(reply.starts_with("{\\rtf1"));
    // Every selected client counts on the progress bar, the one that owes nothing included.
    EXPECT_EQ(fConsole.ProgressBar3.Max, 3);
    EXPECT_EQ(fConsole.ProgressBar3.Position, 2);
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(RelevePaysVilleTest, CameroonIsListedInThreeParts) {
    std::vector<TClientData> ledger;
    // code + 1 moves a char pointer past the leading zero, so "0101" gives invoice FA1101.
    for (const char* code : {"0101", "0102", "0103", "0104"}) {
        ledger.push_back({code, {{std::string("FA1") + (code + 1), "due", "01/05/2021", "100"}}});
    }
    LoadLedger(ledger);
    LoadClientBase(
        {"0101;PHARMACIE DU CENTRE;;DOUALA;CAMEROUN;;;", "0102;PHARMACIE DE LA GARE;;YAOUNDE;CAMEROUN;;;",
         // A city not written in capitals is outside Douala.
         "0103;PHARMACIE DU PORT;;Douala;CAMEROUN;;;", "0104;PHARMACIE DU MARCHE;;KRIBI;CAMEROUN;;;"});
    // CAMEROUN alone and a city that is not one of the three parts are accepted, yet select
    // nobody: the statement has a zero total instead of an error. MARCHE (0104) precedes PORT
    // (0103) because names decide the order.
    const struct {
        const char* pays;
        std::vector<std::string> companies;
        const char* total;
    } cases[] = {
        {"CAMEROUN-DOUALA", {"CENTRE"}, "100,00"},
        {"CAMEROUN-YAOUNDE", {"GARE"}, "100,00"},
        {"CAMEROUN-EXTERIEUR", {"MARCHE", "PORT"}, "200,00"},
        {"CAMEROUN", {}, "0,00"},
        {"CAMEROUN-BUEA", {}, "0,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pays);
        Request("RELEVEPAYSVILLE", c.pays);
        EXPECT_EQ(PreviewText(4), std::string("FACTURES ") + c.pays + " DUES AU 01/06/2021");
        EXPECT_EQ(Companies(), c.companies);
        // Companies leaves the grand total out, so it is checked apart, as the last paragraph
        // after however many blocks.
        EXPECT_EQ(fConsole.RichMemo1.Paragraphs.back().Text(),
                  std::string("TOTAL AU 01/06/2021 : ") + c.total + " euros");
    }
    // Nobody selected: the grand total comes on line 8.
    EXPECT_EQ(PreviewText(8), "TOTAL AU 01/06/2021 : 0,00 euros");
    EXPECT_TRUE(fMessages.Errors().empty());
}

// B is byte 0x42 and b is 0x62, so BETA comes before beta. France is absent from the fixture's
// PaysFCFA table, yet its invoice line still ends with an FCFA amount.
TEST_F(RelevePaysVilleTest, NamesSortByBytesAndTheFCFAColumnIsEverywhere) {
    LoadLedger({{"0301", {{"FA30001", "due", "01/05/2021", "10"}}},
                {"0302", {{"FA30002", "due", "01/05/2021", "10"}}},
                {"0303", {{"FA30003", "partiel", "01/05/2021", "10", {{"1", "02/05/2021", "4,5"}}}}}});
    LoadClientBase(
        {"0301;beta;;LYON;FRANCE;;;", "0302;BETA;;PARIS;FRANCE;;;", "0303;PHARMACIE ALPHA;;NICE;FRANCE;;;"});
    Request("RELEVEPAYSVILLE", "FRANCE");
    EXPECT_EQ(Companies(), (std::vector<std::string>{"ALPHA", "BETA", "beta"}));
    // 5,50: a weight of 8 in a column of 21; 3 608: a weight of 9 in a column of 23.
    EXPECT_EQ(PreviewText(10), "Solde FA30003    01/05/2021" + std::string(5 + 13, ' ') + "5,50 euros" +
                                   std::string(5 + 14, ' ') + "3 608 FCFA");
}

TEST_F(RelevePaysVilleTest, TheParameterIsACountryOrAPartOfCameroon) {
    LoadLedger(std::vector<TClientData>{});
    EXPECT_EQ(Request("RELEVEPAYSVILLE", "ATLANTIS"), "");
    EXPECT_EQ(fMessages.Errors(),
              std::vector<std::string>{"Kestrune_Server_Project.onReceiveKestrune : Id non "
                                       "reconnu : RELEVEPAYSVILLE or bad param :  ATLANTIS"});
    // Nobody owes anything here, so these replies are statements without clients: an empty reply
    // means a refused parameter, not an empty statement.
    EXPECT_NE(Request("RELEVEPAYSVILLE", "CAMEROUN-DOUALA"), "");
    EXPECT_NE(Request("RELEVEPAYSVILLE", "FRANCE"), "");
}
