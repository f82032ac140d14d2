// A client's statement as PDF over HTTPS, drawn by the headless server without any display.
#include "e2e/web_e2e_fixture.h"
#include "lformat_unit.h"
#include "support/ledger_builder.h"
#include "support/pdf_reader.h"

namespace {

const std::string Ledger = LedgerXml({{"0001", {{"FA10001", "due", "05/03/2019", "1250.40"}}},
                                      {"0002", {{"FA10002", "due", "05/03/2019", "50"}}}});

// A company as a careless entry or a damaged base gives it.
const std::string ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                               "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;;;\n"
                               "0002;<b>X</b> =1+1 \x1b[31mROUGE;BP 7;DOUALA;CAMEROUN;;;\n";

class WebRelevePdfE2ETest : public TWebE2EFixture {
protected:
    void SetUp() override { StartWithWeb(Ledger, ClientFile); }

    // The statement's text as a reader finds it.
    static std::vector<std::string> TextOf(const THttpReply& Reply) {
        WriteWholeFile("releve.pdf", Reply.Body);
        return PdfLines(PdfText("releve.pdf"));
    }
};

bool Holds(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

} // namespace

TEST_F(WebRelevePdfE2ETest, AStatementIsAPdfShownInTheBrowserEvenToAReader) {
    // Paul may only read: reading a statement is his as well.
    auto browser = SignedIn("paul", PaulPassword);
    const THttpReply releve = browser->Call("GET", "/api/releves/0001.pdf");
    ASSERT_EQ(releve.Status, 200) << releve.Body;
    EXPECT_EQ(releve.Header("content-type"), "application/pdf");
    EXPECT_EQ(releve.Header("content-disposition"), "inline; filename=\"releve-0001.pdf\"");
    EXPECT_TRUE(releve.Body.starts_with("%PDF"));
    const std::vector<std::string> text = TextOf(releve);
    EXPECT_TRUE(Holds(text, "PHARMACIE DU CENTRE"));
    EXPECT_TRUE(Holds(text, "TOTAL DU : 1 250,40 euros soit 820 209 FCFA"));

    const THttpReply hostile = browser->Call("GET", "/api/releves/0002.pdf");
    ASSERT_EQ(hostile.Status, 200) << hostile.Body;
    EXPECT_TRUE(Holds(TextOf(hostile), "<b>X</b> =1+1 \xEF\xBF\xBD[31mROUGE")) << PdfText("releve.pdf");
    EXPECT_TRUE(Holds(TextOf(hostile), "TOTAL DU : 50,00 euros soit 32 798 FCFA")) << PdfText("releve.pdf");

    // A client the base does not hold, a code that is none, a name that is not a statement's.
    for (const char* path :
         {"/api/releves/0003.pdf", "/api/releves/12%2F3.pdf", "/api/releves/0001.pdf.exe"}) {
        SCOPED_TRACE(path);
        const THttpReply unknown = browser->Call("GET", path);
        EXPECT_EQ(unknown.Status, 404);
        EXPECT_EQ(unknown.Header("content-type"), "application/json; charset=utf-8");
        EXPECT_TRUE(unknown.Member("erreur").starts_with("releve inconnu")) << unknown.Body;
    }
    StopServerAndExpectCleanExit();
}
