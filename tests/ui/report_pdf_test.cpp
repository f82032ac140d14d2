// The statements as PDF, read back as a reader's PDF software reads them: the lines in order, the page
// A4, the title, the fonts embedded, and outside text as the text it is; drawn one at a time, or many
// together and split into a file each.
#include "report_pdf.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

#include "lprintable_line.h"
#include "reports/releve_client.h"
#include "reports/releve_pays_ville.h"
#include "server/report_fixture.h"
#include "support/captured_messages.h"
#include "support/hostile_texts.h"
#include "support/offscreen_application.h"
#include "support/pdf_reader.h"

namespace {

// The fonts pdffonts lists, each with whether it is embedded.
std::vector<std::pair<std::string, bool>> Fonts(const std::string& File) {
    std::vector<std::pair<std::string, bool>> fonts;
    std::istringstream lines(PdfFonts(File));
    std::string line;
    for (int heading = 0; heading < 2 && std::getline(lines, line); ++heading) {
    }
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
        // name, type (one or two words), encoding, then emb, sub, uni, object, generation.
        if (columns.size() >= 7) {
            fonts.emplace_back(columns.front(), columns[columns.size() - 5] == "yes");
        }
    }
    return fonts;
}

// Where each word of File is drawn, in points, page by page.
std::string WordBoxes(const std::string& File) {
    const std::string boxes = PdfToolOutput("pdftotext", {"-bbox-layout", QString::fromStdString(File), "-"});
    return boxes.substr(std::min(boxes.size(), boxes.find("<doc>")));
}

// The line of pdfinfo's Info that starts with Name.
std::string InfoLine(const std::string& Info, const std::string& Name) {
    const std::string lines = "\n" + Info;
    const size_t start = lines.find("\n" + Name);
    return start == std::string::npos ? "" : lines.substr(start + 1, lines.find('\n', start + 1) - start - 1);
}

class ReportPdfTest : public TReportFixture {
protected:
    void SetUp() override {
        OffscreenApplication();
        TReportFixture::SetUp();
        LoadLedger({{"0101",
                     {{"FA10001", "due", "10/05/2021", "1234.56"},
                      {"FA10002", "paye", "11/05/2021", "800", {{"1", "12/05/2021", "800"}}},
                      {"FA10003", "partiel", "15/05/2021", "500,5", {{"1", "20/05/2021", "495.5"}}}}},
                    {"0102", {{"FA10004", "due", "01/05/2021", "300"}}}});
        LoadClientBase({"0101;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;+237 1;;",
                        "0102;PHARMACIE DE LA GARE;BP 7;DOUALA;CAMEROUN;;;"});
    }

    // The ledger and the base given, then forty clients of Senegal owing one invoice each: a country
    // statement that runs over several pages.
    void LoadWithSenegal(std::vector<TClientData> Ledger, std::vector<std::string> Base) {
        for (int i = 0; i < 40; ++i) {
            const std::string code = std::to_string(1000 + i);
            Ledger.push_back({code, {{"FA2" + code, "due", "01/05/2021", "100"}}});
            Base.push_back(code + ";SOCIETE " + code + ";BP " + code + ";DAKAR;SENEGAL;;;");
        }
        LoadLedger(Ledger);
        LoadClientBase(Base);
    }

    // Document drawn as PDF into a file of the test's folder.
    static std::string Written(const TRichDocument& Document) {
        const std::string file = "report.pdf";
        WriteWholeFile(file, ReportPdf(Document));
        return file;
    }
};

} // namespace

TEST_F(ReportPdfTest, AStatementReadsBackLineByLineOnAnA4PageWithItsTitleAndItsFontsEmbedded) {
    TBequille bequille;
    const std::optional<TRichDocument> releve =
        TReleveClient(*fStore, *fDebts, *fClients, bequille, fConsole).ReleveClientDocument("0101");
    ASSERT_TRUE(releve);
    const std::string file = Written(*releve);
    EXPECT_EQ(PdfLines(PdfText(file)),
              (std::vector<std::string>{
                  "RELEVE DE FACTURES", "DATE : 01/06/2021", "A L'ATTENTION DE :", "PHARMACIE DU CENTRE",
                  "BP 1205 AKWA", "DOUALA (CAMEROUN)", "DE LA PART DE : SERVICE COMPTABILITE",
                  "OBJET : RELEVE DES FACTURES DUES", "Facture FA10001 du 10/05/2021 1 234,56 euros",
                  "Solde sur FA10003 du 15/05/2021 5,00 euros", "TOTAL DU : 1 239,56 euros soit 813 098 FCFA",
                  "RELEVE ARRETE A LA SOMME DE MILLE DEUX CENT TRENTE-NEUF EUROS 56.",
                  "EN VOTRE AIMABLE REGLEMENT.", "1"}));
    const std::string info = PdfInfo(file);
    EXPECT_NE(
        info.find("Title:           RELEVE DES FACTURES DUES AU 01/06/2021 - PHARMACIE DU CENTRE (0101)\n"),
        std::string::npos)
        << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const auto fonts = Fonts(file);
    EXPECT_FALSE(fonts.empty());
    for (const auto& [name, embedded] : fonts) {
        EXPECT_TRUE(embedded) << name;
    }
}

// A country's statement runs over as many pages as it needs, numbered, without losing a line.
TEST_F(ReportPdfTest, ALongCountryStatementGoesOnToNumberedPages) {
    LoadWithSenegal({}, {});
    TBequille bequille;
    const std::string file = Written(
        TRelevePaysVille(*fStore, *fDebts, *fClients, bequille, fConsole).RelevePaysVilleDocument("SENEGAL"));
    // The page numbers apart, the lines in the order written.
    std::vector<std::string> lines;
    std::vector<std::string> pageNumbers;
    for (std::string& line : PdfLines(PdfText(file))) {
        const bool number =
            std::all_of(line.begin(), line.end(), [](char C) { return C >= '0' && C <= '9'; });
        (number ? pageNumbers : lines).push_back(std::move(line));
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "FACTURES SENEGAL DUES AU 01/06/2021");
    EXPECT_EQ(lines.back(), "TOTAL AU 01/06/2021 : 4 000,00 euros");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Total du : 100,00 euros"), 40);
    const std::string info = PdfInfo(file);
    EXPECT_NE(info.find("Title:           FACTURES SENEGAL DUES AU 01/06/2021\n"), std::string::npos);
    ASSERT_GT(pageNumbers.size(), 1u);
    for (size_t page = 0; page < pageNumbers.size(); ++page) {
        EXPECT_EQ(pageNumbers[page], std::to_string(page + 1));
    }
    EXPECT_NE(info.find("Pages:           " + std::to_string(pageNumbers.size()) + "\n"), std::string::npos)
        << info;
}

class ReportPdfOutsideTextTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { OffscreenApplication(); }
    TCapturedMessages fMessages;
};

// Markup is printed, never drawn; a line break or a control character is written as the logs write
// it, on the line of the text that holds it.
TEST_P(ReportPdfOutsideTextTest, ACompanyFromOutsideIsPrintedAsTheTextItIs) {
    const TFontParams face{"Times new roman", 14, {}};
    TRichDocument document;
    document.Title = "RELEVE - " + GetParam();
    document.Paragraphs = {{paLeft, {{"A L'ATTENTION DE :", face}}, face},
                           {paLeft, {{"\t" + GetParam() + " fin", face}}, face},
                           {paLeft, {{"OBJET", face}}, face}};
    const std::string file = "hostile.pdf";
    WriteWholeFile(file, ReportPdf(document));
    EXPECT_EQ(
        PdfLines(PdfText(file)),
        (std::vector<std::string>{"A L'ATTENTION DE :", PrintableLine(GetParam()) + " fin", "OBJET", "1"}));
    EXPECT_NE(PdfInfo(file).find("Title:           RELEVE - " + PrintableLine(GetParam()) + "\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReportPdfOutsideTextTest, testing::ValuesIn(HostileTexts()));

// Statements drawn together come out as the files ReportPdf draws one by one: each on its own pages,
// with its own title, laid out to the same points, its fonts embedded, and nothing of the others.
TEST_F(ReportPdfTest, StatementsDrawnTogetherAreEachTheFileDrawnAlone) {
    LoadWithSenegal({{"0101", {{"FA10001", "due", "10/05/2021", "1234.56"}}}},
                    {"0101;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;;;"});
    TBequille bequille;
    std::vector<TRichDocument> documents = {
        *TReleveClient(*fStore, *fDebts, *fClients, bequille, fConsole).ReleveClientDocument("0101"),
        TRelevePaysVille(*fStore, *fDebts, *fClients, bequille, fConsole).RelevePaysVilleDocument("SENEGAL")};
    const TFontParams face{"Times new roman", 14, {}};
    for (const std::string& hostile : HostileTexts()) {
        TRichDocument document;
        document.Title = "RELEVE - " + hostile;
        document.Paragraphs = {{paLeft, {{"A L'ATTENTION DE :", face}}, face},
                               {paLeft, {{"\t" + hostile + " fin", face}}, face}};
        documents.push_back(document);
    }
    const std::optional<std::vector<std::string>> files = ReportPdfs(documents);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), documents.size());
    for (size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(documents[i].Title);
        WriteWholeFile("together.pdf", (*files)[i]);
        const std::string alone = Written(documents[i]);
        EXPECT_EQ(PdfText("together.pdf"), PdfText(alone));
        EXPECT_EQ(WordBoxes("together.pdf"), WordBoxes(alone));
        const std::string info = PdfInfo("together.pdf");
        for (const std::string name : {"Title:", "Pages:", "Page size:"}) {
            EXPECT_EQ(InfoLine(info, name), InfoLine(PdfInfo(alone), name));
        }
        const auto fonts = Fonts("together.pdf");
        EXPECT_FALSE(fonts.empty());
        for (const auto& [name, embedded] : fonts) {
            EXPECT_TRUE(embedded) << name;
        }
    }
    EXPECT_EQ(ReportPdfs({}), std::vector<std::string>{});
}
