// The statements' tools over a fixture ledger and client base: which files they write, under which
// names, and what they do when a file cannot be written or drawn. The drawing is a stand-in that
// writes the document's title and text; the real PDF is the window's and the end-to-end tests'
// concern.
#include "tools/releves_pdf.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "reports/rtf_writer.h"
#include "server/report_fixture.h"
#include "support/file_faults.h"

namespace {

std::string FakePdf(const TRichDocument& Document) {
    std::string text = "%PDF " + Document.Title + "\n";
    for (const TRichParagraph& paragraph : Document.Paragraphs) {
        text += paragraph.Text() + "\n";
    }
    return text;
}

// The names of the files in Folder.
std::set<std::string> FilesIn(const std::string& Folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class RelevesPdfTest : public TReportFixture {
protected:
    void SetUp() override {
        TReportFixture::SetUp();
        // 0101, 0103 and 0104 owe something; 0102 has paid; 0105 owes but is not in the client base.
        LoadLedger({{"0101", {{"FA10001", "due", "10/05/2021", "100"}}},
                    {"0102", {{"FA10002", "paye", "11/05/2021", "80", {{"1", "12/05/2021", "80"}}}}},
                    {"0103", {{"FA10003", "partiel", "15/05/2021", "50", {{"1", "20/05/2021", "20"}}}}},
                    {"0104", {{"FA10004", "due", "15/05/2021", "70"}}},
                    {"0105", {{"FA10005", "due", "15/05/2021", "90"}}}});
        LoadClientBase({"0101;PHARMACIE DU CENTRE;BP 1;DOUALA;CAMEROUN;;;",
                        "0102;PHARMACIE DE LA GARE;BP 2;DOUALA;CAMEROUN;;;",
                        "0103;PHARMACIE DU PORT;BP 3;KRIBI;CAMEROUN;;;",
                        "0104;PHARMACIE DU FLEUVE;BP 4;DAKAR;SENEGAL;;;"});
    }

    TRelevesPdf Releves() {
        return TRelevesPdf(*fStore, *fDebts, *fClients,
                           {.WriteLine = [this](const std::string& Line) { fLines.push_back(Line); },
                            .Console = fConsole,
                            .WriteProgress = [this](const std::string& Line) { fProgress.push_back(Line); }},
                           [this](const std::vector<TRichDocument>& Documents) { return Draw(Documents); });
    }

    // The stand-in drawing, which records how many documents it was given each time, and fails from
    // its fFailAtBatch-th time on.
    std::optional<std::vector<std::string>> Draw(const std::vector<TRichDocument>& Documents) {
        fBatches.push_back(Documents.size());
        if (fBatches.size() >= fFailAtBatch) {
            M.Error("PDF : dessin impossible");
            return std::nullopt;
        }
        std::vector<std::string> pdfs;
        for (const TRichDocument& document : Documents) {
            pdfs.push_back(FakePdf(document));
        }
        return pdfs;
    }

    std::vector<std::string> fLines;
    std::vector<std::string> fProgress;
    std::vector<size_t> fBatches;
    size_t fFailAtBatch = SIZE_MAX;
};

} // namespace

// The document is the statement a workstation gets at that moment; composing it for a file leaves
// the preview and the request log alone.
TEST_F(RelevesPdfTest, OneClientsStatementIsTheWorkstationsStatement) {
    const std::vector<std::string> log = fConsole.Kestrune_Memo;
    ASSERT_TRUE(Releves().WriteReleve("0101", "0101.pdf"));
    EXPECT_TRUE(fConsole.RichMemo1.Paragraphs.empty());
    EXPECT_EQ(fConsole.Kestrune_Memo, log);
    EXPECT_FALSE(std::filesystem::exists(TKestruneConsole::LogFileName));
    EXPECT_TRUE(fLines.empty());

    const std::string rtf = Request("RELEVECLIENT", "0101");
    EXPECT_EQ(ReadWholeFile("0101.pdf"), FakePdf(fConsole.RichMemo1));
    EXPECT_EQ(fConsole.RichMemo1.Title,
              "RELEVE DES FACTURES DUES AU 01/06/2021 - PHARMACIE DU CENTRE (0101)");
    EXPECT_EQ(rtf, DocumentToRtf(fConsole.RichMemo1)); // the title is not part of the reply

    // The client base decides who is a client.
    EXPECT_FALSE(Releves().WriteReleve("0105", "0105.pdf"));
    EXPECT_FALSE(std::filesystem::exists("0105.pdf"));
    EXPECT_EQ(fMessages.Errors(),
              (std::vector<std::string>{"TKestrune_Form.BuildReleveClient : mauvais numero client : 0105"}));
}

TEST_F(RelevesPdfTest, EveryIndebtedClientOfTheBaseThenTheCountryAskedFor) {
    const struct {
        std::string pays;
        std::string ville;
        std::set<std::string> files;
        std::string count;
    } cases[] = {
        {"", "", {"0101.pdf", "0103.pdf", "0104.pdf"}, "3 releves ecrits : 3 clients, 0 pays"},
        {"SENEGAL", "", {"0104.pdf", "SENEGAL.pdf"}, "2 releves ecrits : 1 clients, 1 pays"},
        {"CAMEROUN", "DOUALA", {"0101.pdf", "CAMEROUN-DOUALA.pdf"}, "2 releves ecrits : 1 clients, 1 pays"},
        {"CAMEROUN",
         "EXTERIEUR",
         {"0103.pdf", "CAMEROUN-EXTERIEUR.pdf"},
         "2 releves ecrits : 1 clients, 1 pays"},
        // Cameroon is listed in its three parts, each its own statement.
        {"CAMEROUN",
         "",
         {"0101.pdf", "0103.pdf", "CAMEROUN-DOUALA.pdf", "CAMEROUN-YAOUNDE.pdf", "CAMEROUN-EXTERIEUR.pdf"},
         "5 releves ecrits : 2 clients, 3 pays"},
        {"FRANCE", "", {"FRANCE.pdf"}, "1 releves ecrits : 0 clients, 1 pays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pays + "-" + c.ville);
        const std::string folder = "releves " + c.pays + c.ville;
        fLines.clear();
        ASSERT_TRUE(Releves().WriteReleves(c.pays, c.ville, folder));
        EXPECT_EQ(FilesIn(folder), c.files);
        EXPECT_EQ(fLines, std::vector<std::string>{c.count});
    }
    EXPECT_NE(ReadWholeFile("releves CAMEROUNDOUALA/CAMEROUN-DOUALA.pdf")
                  .find("%PDF FACTURES CAMEROUN-DOUALA DUES AU 01/06/2021\n"),
              std::string::npos);
    EXPECT_NE(ReadWholeFile("releves /0103.pdf").find("PHARMACIE DU PORT"), std::string::npos);
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(RelevesPdfTest, AnUnknownCountryOrPartWritesNothing) {
    const struct {
        std::string pays;
        std::string ville;
        std::string error;
    } cases[] = {
        {"ATLANTIDE", "", "releves : pays inconnu : ATLANTIDE"},
        {"CAMEROUN-DOUALA", "", "releves : pays inconnu : CAMEROUN-DOUALA"},
        {"CAMEROUN", "KRIBI",
         "releves : pas de releve CAMEROUN-KRIBI (releves de CAMEROUN : CAMEROUN-DOUALA, CAMEROUN-YAOUNDE, "
         "CAMEROUN-EXTERIEUR)"},
        {"SENEGAL", "DAKAR", "releves : pas de releve SENEGAL-DAKAR (releves de SENEGAL : SENEGAL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pays + "-" + c.ville);
        fMessages.Clear();
        EXPECT_FALSE(Releves().WriteReleves(c.pays, c.ville, "releves"));
        EXPECT_EQ(fMessages.Errors(), std::vector<std::string>{c.error});
        EXPECT_FALSE(std::filesystem::exists("releves"));
    }
}

// A code from the client base names a file of the folder, whatever it holds.
TEST_F(RelevesPdfTest, ACodeNeverLeadsOutOfTheFolder) {
    const std::vector<std::string> codes = {"../0201", "/tmp/0202", "..", ".cache", "02\\03", "0204%2F"};
    std::vector<TClientData> ledger;
    std::vector<std::string> base;
    for (const std::string& code : codes) {
        ledger.push_back({code, {{"FA2" + std::to_string(ledger.size()), "due", "10/05/2021", "10"}}});
        base.push_back(code + ";PHARMACIE;BP;DAKAR;SENEGAL;;;");
    }
    LoadLedger(ledger);
    LoadClientBase(base);
    std::filesystem::create_directory("dehors");
    ASSERT_TRUE(Releves().WriteReleves("", "", "dehors/releves"));
    EXPECT_EQ(FilesIn("dehors/releves"),
              (std::set<std::string>{"%2E%2E%2F0201.pdf", "%2Ftmp%2F0202.pdf", "%2E%2E.pdf", "%2Ecache.pdf",
                                     "02%5C03.pdf", "0204%252F.pdf"}));
    EXPECT_EQ(FilesIn("dehors"), std::set<std::string>{"releves"});
}

// Each file is whole or absent: the run stops at the first one that cannot be written, with the
// cause, and an earlier statement of that name stays as it was.
TEST_F(RelevesPdfTest, AFileThatCannotBeWrittenStopsTheRun) {
    std::filesystem::create_directory("releves");
    WriteWholeFile("releves/0101.pdf", "earlier");
    {
        const TScopedFileSizeLimit limit(10);
        EXPECT_FALSE(Releves().WriteReleves("", "", "releves"));
    }
    EXPECT_EQ(FilesIn("releves"), std::set<std::string>{"0101.pdf"});
    EXPECT_EQ(ReadWholeFile("releves/0101.pdf"), "earlier");
    ASSERT_EQ(fMessages.Errors().size(), 1u);
    EXPECT_EQ(fMessages.Errors()[0],
              "PDF : ecriture impossible : ecriture de releves/0101.pdf.tmp : File too large");
    EXPECT_TRUE(fLines.empty());

    fMessages.Clear();
    {
        const TScopedFileSizeLimit limit(10);
        EXPECT_FALSE(Releves().WriteReleve("0101", "un.pdf"));
    }
    EXPECT_FALSE(std::filesystem::exists("un.pdf"));
    EXPECT_EQ(fMessages.Errors().size(), 1u);

    // A statement that cannot be written in the middle of those drawn together: those before it stay.
    fMessages.Clear();
    std::filesystem::create_directories("milieu/0103.pdf");
    EXPECT_FALSE(Releves().WriteReleves("", "", "milieu"));
    EXPECT_EQ(FilesIn("milieu"), (std::set<std::string>{"0101.pdf", "0103.pdf"}));
    EXPECT_TRUE(std::filesystem::is_directory("milieu/0103.pdf"));
    ASSERT_EQ(fMessages.Errors().size(), 1u);
    EXPECT_TRUE(fMessages.Errors()[0].starts_with("PDF : ecriture impossible :")) << fMessages.Errors()[0];

    // A folder where a file stands cannot be made.
    fMessages.Clear();
    WriteWholeFile("fichier", "");
    EXPECT_FALSE(Releves().WriteReleves("", "", "fichier/releves"));
    ASSERT_EQ(fMessages.Errors().size(), 1u);
    EXPECT_TRUE(fMessages.Errors()[0].starts_with("releves : dossier impossible a creer : fichier/releves :"))
        << fMessages.Errors()[0];
}

TEST_F(RelevesPdfTest, ALineOfProgressEveryHundredStatements) {
    std::vector<TClientData> ledger;
    std::vector<std::string> base;
    for (int i = 0; i < 250; ++i) {
        const std::string code = std::to_string(1000 + i);
        ledger.push_back({code, {{"FA2" + code, "due", "10/05/2021", "10"}}});
        base.push_back(code + ";PHARMACIE;BP;DAKAR;SENEGAL;;;");
    }
    LoadLedger(ledger);
    LoadClientBase(base);
    ASSERT_TRUE(Releves().WriteReleves("", "", "releves"));
    EXPECT_EQ(fProgress, (std::vector<std::string>{"releves : 100 sur 250", "releves : 200 sur 250"}));
    // Drawn a hundred at a time, so that they share their fonts.
    EXPECT_EQ(fBatches, (std::vector<size_t>{100, 100, 50}));
    EXPECT_EQ(FilesIn("releves").size(), 250u);
}

// A drawing that fails stops the run with its cause: the statements drawn before are written, none
// after, and no count is given.
TEST_F(RelevesPdfTest, ADrawingThatFailsStopsTheRun) {
    std::vector<TClientData> ledger;
    std::vector<std::string> base;
    for (int i = 0; i < 150; ++i) {
        const std::string code = std::to_string(1000 + i);
        ledger.push_back({code, {{"FA2" + code, "due", "10/05/2021", "10"}}});
        base.push_back(code + ";<b>PHARMACIE</b> =1+1;BP;DAKAR;SENEGAL;;;");
    }
    LoadLedger(ledger);
    LoadClientBase(base);
    fFailAtBatch = 2;
    EXPECT_FALSE(Releves().WriteReleves("SENEGAL", "", "releves"));
    EXPECT_EQ(FilesIn("releves").size(), 100u);
    EXPECT_FALSE(std::filesystem::exists("releves/1100.pdf"));
    EXPECT_FALSE(std::filesystem::exists("releves/SENEGAL.pdf"));
    EXPECT_EQ(fProgress, std::vector<std::string>{"releves : 100 sur 150"});
    EXPECT_TRUE(fLines.empty());
    EXPECT_EQ(fMessages.Errors(), std::vector<std::string>{"PDF : dessin impossible"});

    fBatches.clear();
    fFailAtBatch = 1;
    EXPECT_FALSE(Releves().WriteReleve("1000", "un.pdf"));
    EXPECT_FALSE(std::filesystem::exists("un.pdf"));
}
