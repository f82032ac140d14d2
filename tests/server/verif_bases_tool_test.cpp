/*
 * Runs TVerifBases on small ledgers and compares its whole report with the findings each ledger
 * should give. A test describes clients as data or edits the generated XML by hand, Check loads it
 * and runs the tool, and BySection cuts the captured lines into headings with their findings.
 * Expected builds the same structure from the few headings that should have something under them.
 * Since the two are compared whole, a finding too many under another heading fails the test just
 * as a missing one does.
 */
#include "tools/verif_bases.h"

#include <map>

#include "server/tool_fixture.h"

namespace {

// Must equal the tool's separator line exactly, as BySection recognises headings by it.
const std::string Separator(37, '-');
const std::string Physique = "Analyse physique du fichier";
// Kept in the order of the report, because Expected lays the sections out in this order and some
// tests pick a title by its index.
const std::vector<std::string> Titles = {
    "Verification de la consistance des tag clients",
    "Existence d'au moins une facture suivie",
    "chaque facture doit avoir un tag et un champ code",
    "Format du numero de facture",
    "Existence et valeur du status comptable",
    "Existence et valeur des dates",
    "Doubles espaces",
    "Trailing Spaces",
    "Caracteres hors norme",
    "montants ttc",
    "consistence tag/code des paiements",
    "Dates des paiements",
    "Montants des paiements",
    "Consistence Total des paiements - montant facture",
    "Consistence nb champs Factures et nombre code facture",
};

using TSections = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The output cut at its headings: the physical analysis, then the fifteen sections, each with
// the lines written under it.
TSections BySection(const std::vector<std::string>& Lines) {
    // A failed EXPECT does not stop the function. With no lines at all, the at(0) below throws and
    // ends the test instead of reading past the end.
    EXPECT_GE(Lines.size(), 2u);
    EXPECT_EQ(Lines.at(0), "ANALYSE BASE PAIEMENTS.XML");
    // The second line is a heading without separators around it. Taking it as the first section
    // also means that sections.back() always exists in the loop.
    TSections sections = {{Lines.at(1), {}}};
    for (size_t i = 2; i < Lines.size(); ++i) {
        if (Lines[i] == Separator && i + 2 < Lines.size() && Lines[i + 2] == Separator) {
            sections.push_back({Lines[i + 1], {}});
            i += 2;
        } else {
            sections.back().second.push_back(Lines[i]);
        }
    }
    return sections;
}

// Every heading in order, with the findings given and nothing under the others.
TSections Expected(const std::map<std::string, std::vector<std::string>>& Findings) {
    TSections sections = {{Physique, {}}};
    for (const std::string& title : Titles) {
        sections.push_back({title, {}});
    }
    // The map hands its entries over in alphabetical order, not in report order, so each heading
    // is looked up by its title and keeps its place.
    for (const auto& [title, lines] : Findings) {
        const auto section =
            std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == title; });
        if (section == sections.end()) {
            // A misspelt title in a test would otherwise drop its findings, and the test would
            // compare against too little.
            ADD_FAILURE() << "no such heading: " << title;
        } else {
            section->second = lines;
        }
    }
    return sections;
}

class VerifBasesTest : public TToolFixture {
protected:
    TSections Check(const std::string& Xml) {
        LoadLedger(Xml);
        TVerifBases(*fStore, "./Data/Paiements.xml", Output()).Run();
        return BySection(fLines);
    }
    TSections Check(const std::vector<TClientData>& Clients) { return Check(LedgerXml(Clients)); }

    // An invoice without payments which, with its default values, gives no finding. A test passes
    // only the value it wants reported, and whatever else appears comes from the tool.
    static TFactureData Due(const std::string& Code, const std::string& Montant = "100",
                            const std::string& Societe = "PHARMACIE L'ESPOIR") {
        return {Code, "due", "01/03/2021", Montant, {}, Societe};
    }
};

} // namespace

TEST_F(VerifBasesTest, AnEmptyLedgerGivesTheTwoOpeningLinesAndTheFifteenHeadings) {
    LoadLedger(LedgerXml({}));
    TVerifBases(*fStore, "./Data/Paiements.xml", Output()).Run();
    // Two opening lines and three lines for each of fifteen headings make 47, so an empty ledger
    // leaves no line over for a finding.
    ASSERT_EQ(fLines.size(), 2u + 15 * 3);
    EXPECT_EQ(BySection(fLines), Expected({}));
    EXPECT_EQ(fYields, 15); // once at the end of every section
    EXPECT_TRUE(fMessages.Lines().empty());
}

TEST_F(VerifBasesTest, AnInvoiceWithoutItsCodeShowsInTheFileAndTheCountsButIsNotVisited) {
    // The second invoice has a wrong status, date and amount as well. None of them is reported
    // once its code element is gone, which shows that the later checks do not reach it.
    const std::string xml = LedgerXml({{"0123", {Due("FA10001"), {"FA10002", "xx", "hier", "abc"}}}});
    const auto sections = Check(Without(xml, "          <code>FA10002</code>"));
    // The physical analysis quotes the line of the opening tag, with its indentation. The last
    // section notices the same fault by counting: two invoices but one code.
    EXPECT_EQ(sections,
              Expected({{Physique, {"Pas de Champ code ligne 13         <facture code=\"FA10002\">"}},
                        {Titles[14], {"Possibilité de Presence de factures orphelines pour client 0123"}}}));
}

TEST_F(VerifBasesTest, RecordsWithoutTheirKeyElementShowInTheFileAsItWasWritten) {
    std::string xml =
        LedgerXml({{"0123", {{"FA10001", "due", "01/03/2021", "100", {{"1", "01/03/2021", "50"}}}}}});
    // Two key elements are taken out, the client's code and the payment's index, while their
    // attributes stay in the opening tags that the report quotes.
    xml = Without(Without(xml, "      <code>0123</code>"), "              <index>1</index>");
    LoadLedger(xml);
    TVerifBases(*fStore, "./Data/Paiements.xml", Output()).Run();
    // The physical analysis comes first in the list. It alone is compared, so this test does not
    // fix what the other sections say about such records.
    EXPECT_EQ(BySection(fLines).front().second,
              (std::vector<std::string>{"Pas de Champ code ligne 3     <client code=\"0123\">",
                                        "Pas de Champ index ligne 12             <paiement index=\"1\">"}));
}

TEST_F(VerifBasesTest, CompanyNamesAreCheckedForSpacesAndCharactersByteByByte) {
    const auto sections =
        Check({{"0123",
                {Due("FA10001", "100", "PHARMACIE L'ESPOIR-2"), Due("FA10002", "100", "SOC. ANONYME."),
                 Due("FA10003", "100", "PHARMACIE DE L'ÉTOILE"), Due("FA10004", "100", " DU  PORT")}}});
    // One line is written for each bad byte, not for each name: "SOC. ANONYME." has two dots, and
    // "É" takes two bytes in UTF-8, so both appear twice. The apostrophe, the hyphen and the digit
    // of the first name pass. A space at the start is also reported under "Trailing Spaces", with
    // dashes to make it visible.
    EXPECT_EQ(sections,
              Expected({{"Doubles espaces", {"Double espace :  DU  PORT"}},
                        {"Trailing Spaces", {"Trailing Space : --- DU  PORT---"}},
                        {"Caracteres hors norme",
                         {"Mauvais caracteres : SOC. ANONYME.", "Mauvais caracteres : SOC. ANONYME.",
                          "Mauvais caracteres : PHARMACIE DE L'ÉTOILE",
                          "Mauvais caracteres : PHARMACIE DE L'ÉTOILE"}}}));
}

TEST_F(VerifBasesTest, AmountsMustBePositiveNumbersWrittenWithADecimalComma) {
    // Three outcomes are told apart: a number with a point is a format fault, zero is refused as
    // an amount, and "abc" is no number. 1250,45 passes. The payments of FA10004 go through the
    // same checks under a heading of their own.
    const auto sections = Check({{"0123",
                                  {Due("FA10001", "1250.40"),
                                   Due("FA10002", "0"),
                                   Due("FA10003", "1250,45"),
                                   Due("FA10005", "abc"),
                                   {"FA10004",
                                    "partiel",
                                    "01/03/2021",
                                    "100",
                                    {{"1", "01/04/2021", "0"}, {"2", "01/04/2021", "40.5"}}}}}});
    EXPECT_EQ(sections,
              Expected({{"montants ttc",
                         {"Mauvais format de montant : 1250.40", "Montant negatif ou nul : 0 sur FA10002",
                          "Mauvais montant : abc"}},
                        {"Montants des paiements",
                         {"Montant négatif ou nul : 0 sur FA10004", "Mauvais format de montant : 40.5"}}}));
    EXPECT_TRUE(fMessages.Errors().empty()); // a text that is no number is only reported as such
}

TEST_F(VerifBasesTest, ThePaymentsMustAddUpAsTheStatusSays) {
    // A due invoice may have no payment, so 50 is reported; a partial one must stay below its
    // amount, so 100 of 100 is reported and 12,5 is not; 150 on an overpaid one is right. FA10002
    // and FA10003 have the same payments of 60 and 40, yet only the first is reported: its amount
    // is written 100,00 and the sum is shown as 100.
    const auto sections = Check(
        {{"0123",
          {{"FA10001", "due", "01/03/2021", "100", {{"1", "01/04/2021", "50"}}},
           {"FA10002",
            "paye",
            "01/03/2021",
            "100,00",
            {{"1", "01/04/2021", "60"}, {"2", "01/04/2021", "40"}}},
           {"FA10003", "paye", "01/03/2021", "100", {{"1", "01/04/2021", "60"}, {"2", "01/04/2021", "40"}}},
           {"FA10004", "partiel", "01/03/2021", "100", {{"1", "01/04/2021", "100"}}},
           {"FA10005", "surpaye", "01/03/2021", "100", {{"1", "01/04/2021", "150"}}},
           {"FA10006", "partiel", "01/03/2021", "100", {{"1", "01/04/2021", "12,5"}}}}}});
    EXPECT_EQ(sections,
              Expected({{"Consistence Total des paiements - montant facture",
                         {"Inconsistence FA10001 due, mais Somme des paiements = 50",
                          "Inconsistence FA10002 payee, 100,00 attendus mais somme des paiements = 100",
                          "Inconsistence FA10004 partielle, mais Somme des paiements = 100"}}}));
}

TEST_F(VerifBasesTest, KeysStatusesAndDatesOfClientsInvoicesAndPayments) {
    std::string xml = LedgerXml(
        {{"0123",
          {{"XY10001", "", "2021-03-01", "100"},
           {"FA10002", "paye", "01/03/2021", "100", {{"1", "hier", "60"}, {"2", "01/04/2021", "40"}}}}},
         {"0456", {}},
         {"0789", {}}});
    // Only the attribute changes, the code element keeps 0789, and the finding names the client by
    // that element. The length 20 is that of the tag searched for. If the text were not found,
    // replace would throw, so the test cannot pass on an unedited ledger.
    xml.replace(xml.find("<client code=\"0789\">"), 20, "<client code=\"0790\">");
    xml.replace(xml.find("<index>2</index>"), 16, "<index>3</index>");
    const auto sections = Check(xml);
    // The mismatched payment has effects further down. Looked up by 3, it yields an empty date and
    // an empty amount, each reported with nothing after the label, and its 40 is missing from the
    // sum, which stops at 60.
    EXPECT_EQ(sections,
              Expected({{Titles[0], {"erreur tag client 0789"}},
                        {Titles[1],
                         {"client sans factures dans la base paiement 0 champs",
                          "client sans factures dans la base paiement 0 champs"}},
                        {"Format du numero de facture", {"Mauvais numero de facture : XY10001"}},
                        {"Existence et valeur du status comptable",
                         {"Status comptable non conforme :  facture : XY10001"}},
                        {"Existence et valeur des dates", {"Date non conforme : 2021-03-01"}},
                        // The payment read by its index child 3 is not found by its attribute 2.
                        {"consistence tag/code des paiements", {"pb index paiement 3 de la FA10002"}},
                        {"Dates des paiements", {"mauvais format de date hier", "mauvais format de date "}},
                        {"Montants des paiements", {"Mauvais montant : "}},
                        {"Consistence Total des paiements - montant facture",
                         {"Inconsistence FA10002 payee, 100 attendus mais somme des paiements = 60"}}}));
}

TEST_F(VerifBasesTest, AnInvoiceWhoseCodeChildDiffersFromItsTagIsReported) {
    std::string xml = LedgerXml({{"0123", {Due("FA10001")}}});
    xml.replace(xml.find("<code>FA10001</code>"), 20, "<code>FA10009</code>");
    // Section 0 is the physical analysis, so index 3 is the third of the titles, the one about the
    // tag and the code of an invoice.
    EXPECT_EQ(Check(xml).at(3).second,
              std::vector<std::string>{"facture a une incoherence de tag / code : FA10009"});
}

TEST_F(VerifBasesTest, YieldsBeforeEveryClientAndSeesTheLedgerAsItIsThen) {
    // Has to be set before Check, which runs the tool to its end. The change is made inside the
    // first yield, when the first section has begun but has not yet looked at a client.
    fOnYield = [this] {
        if (fYields == 1) { // a workstation removes one client and adds another before the first step
            fStore->Delete("clients.client-code=0456");
            fStore->Put("clients.client-code=0789.code=0789");
        }
    };
    const auto sections = Check({{"0123", {Due("FA10001")}}, {"0456", {Due("FA10002")}}});
    // The first section still visits 0456, which has gone from the store by then, so its tag is
    // not found. The tool reports this and carries on.
    EXPECT_EQ(sections, Expected({{Titles[0], {"erreur tag client 0456"}},
                                  {Titles[1], {"client sans factures dans la base paiement 0 champs"}}}));
    // Each section yields before each client and once at its end: 15 times 3 makes 45. One client
    // leaves and one arrives, so the count stays at two throughout.
    EXPECT_EQ(fYields, 15 * (2 + 1));
    EXPECT_EQ(fConsole.ProgressBar3.Max, 2);
    EXPECT_EQ(fConsole.ProgressBar3.Position, 2);
}
