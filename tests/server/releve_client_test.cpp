/*
 * Asks the server for a client's statement as a workstation would, then reads the document left in
 * the console's preview and the RTF sent as reply. The ledger gives the invoices and amounts, the
 * client base the address and the country, and the country decides whether the total is also given
 * in FCFA. The cases follow the total through its different forms: padded on the invoice lines, in
 * figures, in words, and in the closing sentence that depends on its sign. Positions in the
 * preview are fixed up to the first invoice line, at index 21, and shift after it with the number
 * of lines.
 */
#include "server/report_fixture.h"

#include "lprintable_line.h"
#include "reports/report_columns.h"
#include "reports/rtf_writer.h"
#include "support/money.h"

namespace {

class ReleveClientTest : public TReportFixture {
protected:
    // Amounts are written with a point or a comma on purpose, as both must be read. 0103 has one
    // invoice without a status and one paid, so it owes money without having an open invoice to
    // list.
    void SetUp() override {
        TReportFixture::SetUp();
        LoadLedger(
            {{"0101",
              {{"FA10001", "due", "10/05/2021", "1234.56"},
               {"FA10002", "paye", "11/05/2021", "800", {{"1", "12/05/2021", "800"}}},
               {"FA10003", "partiel", "15/05/2021", "500,5", {{"1", "20/05/2021", "495.5"}}}}},
             {"0102", {{"FA10004", "due", "01/05/2021", "1234,56"}}},
             {"0103", {{"FA10005", "", "01/05/2021", "300"}, {"FA10006", "paye", "01/05/2021", "50"}}}});
        LoadClientBase({"0101;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;;;",
                        "0102;PHARMACIE DE LA GARE;12 RUE DE LYON;PARIS;FRANCE;;;",
                        "0103;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;"});
    }
};

} // namespace

// FA10002 is paid and left out; FA10003 shows only its balance, 500,50 - 495,50 = 5,00. The total
// is 1 234,56 + 5,00 = 1 239,56, and at the fixed parity of 655,957 FCFA to the euro that makes
// 813 098 once rounded.
TEST_F(ReleveClientTest, StatementOfAClientOfTheFCFAZone) {
    const std::string reply = Request("RELEVECLIENT", "0101");
    const std::string tabs(5, '\t');
    EXPECT_EQ(Preview(), (std::vector<std::string>{
                             "",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "<c>[bu22]RELEVE DE FACTURES",
                             "",
                             "[bu14]DATE[14] : 01/06/2021",
                             "",
                             "",
                             "[bu14]A L'ATTENTION DE[14] : ",
                             "[14]" + tabs + "PHARMACIE DU CENTRE",
                             "[14]" + tabs + "BP 1205 AKWA",
                             "[14]" + tabs + "DOUALA (CAMEROUN)",
                             "",
                             "",
                             "[bu14]DE LA PART DE[14] :                 SERVICE COMPTABILITE",
                             "",
                             "[bu14]OBJET[14] :                                 RELEVE DES FACTURES DUES",
                             "",
                             "[16]Facture FA10001            du 10/05/2021           1 234,56 euros",
                             "[16]Solde sur FA10003         du 15/05/2021                  5,00 euros",
                             "",
                             "",
                             "",
                             "[bu14]TOTAL DU[14] :[b14]\t\t1 239,56 euros soit 813 098  FCFA",
                             "",
                             "",
                             "[12]RELEVE ARRETE A LA SOMME DE [b12]MILLE DEUX CENT TRENTE-NEUF EUROS 56.",
                             "",
                             "[12]EN VOTRE AIMABLE REGLEMENT.",
                         }));
    // The reply is the preview's document as RTF; its beginning is logged, as one line, before the
    // dispatcher's own reply line, and the log file is written.
    EXPECT_EQ(reply, DocumentToRtf(fConsole.RichMemo1));
    // Counted from the end because the log may already hold other lines: the request, the
    // beginning of the reply, then the dispatcher's reply line.
    const std::vector<std::string>& log = fConsole.Kestrune_Memo;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "-- 01/06/2021 12:00:00 -- ID RELEVECLIENT MSG 0101");
    // The reply is cut to 200 bytes first and made printable afterwards; the other order could
    // give a different text.
    const std::string logged = PrintableLine(reply.substr(0, 200));
    EXPECT_EQ(log[log.size() - 2], logged);
    EXPECT_NE(ReadWholeFile("Data/logsKestrune_Server.txt").find(logged + "\n"), std::string::npos);
    EXPECT_TRUE(fMessages.Errors().empty());
}

// PreviewText gives the text without the marks of size and style that Preview shows. The total
// stands three empty lines after the invoice lines: with one at 21 it is at 25, with none at 24.
// The closing sentence is five lines further and ends the document. 300 * 655,957 rounds to 196
// 787.
TEST_F(ReleveClientTest, TheTotalIsTheDebtAndFCFAOnlyInTheZone) {
    const struct {
        const char* client;
        size_t totalLine;
        const char* total;
    } cases[] = {
        {"0102", 25, "TOTAL DU :\t\t1 234,56 euros"},
        // No open invoice: the invoice without a status is not listed, yet it is owed.
        {"0103", 24, "TOTAL DU :\t\t300,00 euros soit 196 787  FCFA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        Request("RELEVECLIENT", c.client);
        EXPECT_EQ(PreviewText(c.totalLine), c.total);
        EXPECT_EQ(PreviewText(c.totalLine + 5), "EN VOTRE AIMABLE REGLEMENT.");
        EXPECT_EQ(fConsole.RichMemo1.Paragraphs.size(), c.totalLine + 6);
    }
}

// A blank weighs 1 and any other character 2, and blanks are added up to a weight of 17. "5,00"
// weighs 8 and gets nine; "12 345,67" weighs 17 and gets none; "1 234 567,80" weighs 22 and is
// written whole, without padding.
TEST_F(ReleveClientTest, AmountsArePaddedByTheirWeight) {
    const struct {
        const char* montant;
        const char* line;
    } cases[] = {
        {"5", "         5,00 euros"},
        // Eight characters, one of them a blank: a weight of 15, two blanks of padding.
        {"1234.56", "  1 234,56 euros"},
        {"12345.67", "12 345,67 euros"},
        {"1234567.8", "1 234 567,80 euros"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.montant);
        // Replaces the ledger of SetUp, so FA10001 is the only invoice and its line is the first,
        // at 21.
        LoadLedger({{"0101", {{"FA10001", "due", "10/05/2021", c.montant}}}});
        LoadClientBase({"0101;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;;;"});
        Request("RELEVECLIENT", "0101");
        EXPECT_EQ(PreviewText(21), "Facture FA10001            du 10/05/2021" + std::string(9, ' ') + c.line);
    }
}

// The amount is rounded to the cent before it is split, so 1234.999 becomes 1235 euros and 0
// cents. Cents are written as a plain number without a leading zero: 5 for ,05 and 50 for ,5.
TEST(ReportColumns, TheAmountInWordsStatesTheRoundedTotal) {
    // The rows follow French spelling. EURO is singular for 0 and 1; CENT and VINGT lose their S
    // before another number or MILLE but keep it before MILLIONS; D'EUROS is used only when the
    // amount ends on MILLION or MILLIARD. The sign is taken after rounding: -0.999 is a credit of
    // one euro, -0.004 is zero and no credit.
    const struct {
        const char* euros;
        const char* words;
    } cases[] = {
        {"1234.56", "MILLE DEUX CENT TRENTE-QUATRE EUROS 56."},
        {"1234.05", "MILLE DEUX CENT TRENTE-QUATRE EUROS 5."},
        {"1234.999", "MILLE DEUX CENT TRENTE-CINQ EUROS 0."},
        {"0", "ZERO EURO 0."},
        {"0,5", "ZERO EURO 50."},
        {"1", "UN EURO 0."},
        {"1,01", "UN EURO 1."},
        {"2", "DEUX EUROS 0."},
        {"21", "VINGT ET UN EUROS 0."},
        {"71", "SOIXANTE ET ONZE EUROS 0."},
        {"80", "QUATRE-VINGTS EUROS 0."},
        {"81", "QUATRE-VINGT-UN EUROS 0."},
        {"100", "CENT EUROS 0."},
        {"200", "DEUX CENTS EUROS 0."},
        {"1000", "MILLE EUROS 0."},
        {"80000", "QUATRE-VINGT MILLE EUROS 0."},
        {"200000", "DEUX CENT MILLE EUROS 0."},
        {"1000000", "UN MILLION D'EUROS 0."},
        {"1000000,07", "UN MILLION D'EUROS 7."},
        {"2000000", "DEUX MILLIONS D'EUROS 0."},
        {"2500000", "DEUX MILLIONS CINQ CENT MILLE EUROS 0."},
        {"3000000", "TROIS MILLIONS D'EUROS 0."},
        {"200000000", "DEUX CENTS MILLIONS D'EUROS 0."},
        {"1000000001", "UN MILLIARD UN EUROS 0."},
        {"1000000000", "UN MILLIARD D'EUROS 0."},
        {"999999999,99",
         "NEUF CENT QUATRE-VINGT-DIX-NEUF MILLIONS NEUF CENT QUATRE-VINGT-DIX-NEUF MILLE NEUF CENT "
         "QUATRE-VINGT-DIX-NEUF EUROS 99."},
        // A credit: its size in words and cents, owed to the client.
        {"-50.25", "CINQUANTE EUROS 25 EN VOTRE FAVEUR."},
        {"-1234.05", "MILLE DEUX CENT TRENTE-QUATRE EUROS 5 EN VOTRE FAVEUR."},
        {"-0.999", "UN EURO 0 EN VOTRE FAVEUR."},
        {"-0.004", "ZERO EURO 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.euros);
        EXPECT_EQ(EurosInWords(Euros(c.euros)), c.words);
    }
    // The figures round the same way as the words, so the total and its spelling on one statement
    // agree.
    EXPECT_EQ(EurosText(Euros("1234.999")), "1 235,00");
}

// What the statement says after its invoice lines, for a debt, a credit and nothing due; an overpaid
// invoice has its own line, so the lines add up to the total. The fixture's hostile texts (markup, a
// line break and a formula in a note, an escape sequence) change no figure.
TEST_F(ReleveClientTest, TheLinesAddUpAndTheLastLineSaysWhatIsDue) {
    // The line break puts "=1+1" at the start of a line, where a spreadsheet would take it for a
    // formula.
    const std::string note = "virement\n=1+1";
    // The balances are 100 - 150,25 = -50,25 for 0101 and 1000 + (100 - 200) = 900 for 0104, where
    // the credit is taken off the debt.
    LoadLedger(
        {{"0101",
          {{"FA40001",
            "surpaye",
            "10/05/2021",
            "100",
            {{"1", "12/05/2021", "150,25", note}},
            "&lt;b&gt;X&lt;/b&gt;"}}},
         // 99,996 less 100 leaves -0,004, which is 0 once rounded to the cent.
         {"0102", {{"FA40002", "surpaye", "10/05/2021", "99,996", {{"1", "12/05/2021", "100", note}}}}},
         // In binary floating point 100,10 - 33,37 lies just below 66,73, and truncated lost the cent.
         {"0103", {{"FA40003", "partiel", "10/05/2021", "100,10", {{"1", "12/05/2021", "33,37", note}}}}},
         {"0104",
          {{"FA40004", "due", "10/05/2021", "1000"},
           {"FA40005", "surpaye", "11/05/2021", "100", {{"1", "12/05/2021", "200", note}}}}}});
    LoadClientBase({"0101;<b>X</b>;BP 1\x1b[2J;DOUALA;CAMEROUN;;;",
                    "0102;<b>X</b>;BP 2\x1b[1m;PARIS;FRANCE;;;", "0103;<b>X</b>;=1+1;PARIS;FRANCE;;;",
                    "0104;<b>X</b>;BP 4;PARIS;FRANCE;;;"});
    const std::string gap(9, ' ');
    // The last line follows the sign of the rounded total: a credit to deduct, nothing expected,
    // or a payment asked for. In FCFA -50,25 makes -32 961,84, rounded to -32 962.
    const struct {
        const char* client;
        std::vector<std::string> lines;
    } cases[] = {
        {"0101",
         {"Trop percu sur FA40001    du 10/05/2021" + gap + "     -50,25 euros", "", "", "",
          "TOTAL DU :\t\t-50,25 euros soit -32 962  FCFA", "", "",
          "RELEVE ARRETE A LA SOMME DE CINQUANTE EUROS 25 EN VOTRE FAVEUR.", "",
          "AVOIR A DEDUIRE DE VOTRE PROCHAIN REGLEMENT."}},
        {"0102",
         {"Trop percu sur FA40002    du 10/05/2021" + gap + "         0,00 euros", "", "", "",
          "TOTAL DU :\t\t0,00 euros", "", "", "RELEVE ARRETE A LA SOMME DE ZERO EURO 0.", "",
          "AUCUN REGLEMENT N'EST ATTENDU."}},
        {"0103",
         {"Solde sur FA40003         du 10/05/2021" + gap + "       66,73 euros", "", "", "",
          "TOTAL DU :\t\t66,73 euros", "", "", "RELEVE ARRETE A LA SOMME DE SOIXANTE-SIX EUROS 73.", "",
          "EN VOTRE AIMABLE REGLEMENT."}},
        {"0104",
         {"Facture FA40004            du 10/05/2021" + gap + "  1 000,00 euros",
          "Trop percu sur FA40005    du 11/05/2021" + gap + "   -100,00 euros", "", "", "",
          "TOTAL DU :\t\t900,00 euros", "", "", "RELEVE ARRETE A LA SOMME DE NEUF CENTS EUROS 0.", "",
          "EN VOTRE AIMABLE REGLEMENT."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        EXPECT_NE(Request("RELEVECLIENT", c.client), "");
        std::vector<std::string> lines;
        // Starts at the first invoice line. The address above it holds the hostile names and is
        // not compared here.
        for (size_t line = 21; line < fConsole.RichMemo1.Paragraphs.size(); ++line) {
            lines.push_back(PreviewText(line));
        }
        EXPECT_EQ(lines, c.lines);
    }
    // The other requests must agree with the statement: the same credit for FA40001, and a plain 0
    // without a minus sign for the -0,004 of FA40002.
    EXPECT_EQ(Request("PAVEPAIEMENTS", "FA40001"), "FA40001;-50,25");
    EXPECT_EQ(Request("PAVEPAIEMENTS", "FA40002"), "FA40002;0");
    EXPECT_EQ(Request("DETTECLIENT", "0102"), "0102;0;1;");
    // The debt is given here in whole euros, 66,73 rounded up to 67.
    EXPECT_EQ(Request("DETTECLIENT", "0103"), "0103;67;50;");
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(ReleveClientTest, AnUnknownClientGetsAnErrorAndAnEmptyReply) {
    // Stands for a document already in the preview. It has to be there unchanged afterwards, so
    // the client must be looked up before the preview is cleared.
    fConsole.RichMemo1.AddLine("TEST");
    EXPECT_EQ(Request("RELEVECLIENT", "0999"), "");
    EXPECT_EQ(fMessages.Errors(),
              std::vector<std::string>{"TKestrune_Form.BuildReleveClient : mauvais numero client : 0999"});
    EXPECT_EQ(Preview(), std::vector<std::string>{"[10]TEST"});
    EXPECT_FALSE(fParts->Bequille.Started());
}
