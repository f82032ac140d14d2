// The statements as PDF, read back as a reader's PDF software reads them: the lines in order, the page
// A4, the title, the fonts embedded, and outside text as the text it is; drawn one at a time, or many
// together and split into a file each.
#include "report_pdf.h"

#include <algorithm>
#include <cmath>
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
#include "tools/releves_pdf.h"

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

struct TWordBox {
    std::string Text; // as the XML of the boxes writes it
    double Left = 0;
    double Right = 0;
    double Top = 0;
};

// The words of File drawn on one row of a page, left to right, rows top to bottom and page after page.
std::vector<std::vector<TWordBox>> WordRows(const std::string& File) {
    const std::string boxes = PdfToolOutput("pdftotext", {"-bbox", QString::fromStdString(File), "-"});
    const auto attribute = [](const std::string& Word, const std::string& Name) {
        return std::stod(Word.substr(Word.find(Name + "=\"") + Name.size() + 2));
    };
    std::vector<std::vector<TWordBox>> rows;
    for (size_t page = boxes.find("<page "); page != std::string::npos;) {
        const size_t next = boxes.find("<page ", page + 1);
        std::vector<TWordBox> words;
        for (size_t at = boxes.find("<word ", page); at < next && at != std::string::npos;
             at = boxes.find("<word ", at + 1)) {
            const size_t open = boxes.find('>', at);
            const std::string tag = boxes.substr(at, open - at);
            words.push_back({boxes.substr(open + 1, boxes.find("</word>", open) - open - 1),
                             attribute(tag, "xMin"), attribute(tag, "xMax"), attribute(tag, "yMin")});
        }
        std::sort(words.begin(), words.end(),
                  [](const TWordBox& A, const TWordBox& B) { return A.Top < B.Top; });
        const size_t first = rows.size();
        for (const TWordBox& word : words) {
            if (rows.size() == first || std::abs(rows.back().front().Top - word.Top) > 2) {
                rows.emplace_back();
            }
            rows.back().push_back(word);
        }
        for (auto row = rows.begin() + static_cast<std::ptrdiff_t>(first); row != rows.end(); ++row) {
            std::sort(row->begin(), row->end(),
                      [](const TWordBox& A, const TWordBox& B) { return A.Left < B.Left; });
        }
        page = next;
    }
    return rows;
}

// The right edge of the word before Unit in Row, the end of the amount it counts; none when Row
// holds no Unit after a word.
std::optional<double> AmountEnd(const std::vector<TWordBox>& Row, const std::string& Unit) {
    for (size_t i = 1; i < Row.size(); ++i) {
        if (Row[i].Text == Unit) {
            return Row[i - 1].Right;
        }
    }
    return std::nullopt;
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

    // The forty clients of Senegal and one more owing seventy invoices, longer than a page: the
    // country's statement drawn as PDF, its file.
    std::string LongSenegalStatement() {
        std::vector<TFactureData> many;
        for (int i = 0; i < 70; ++i) {
            many.push_back({"FA3" + std::to_string(1000 + i), "due", "01/05/2021", "10"});
        }
        LoadWithSenegal({{"0999", many}}, {"0999;<b>LONGUE</b> =1+1;BP 9;DAKAR;SENEGAL;;;"});
        TBequille bequille;
        return Written(TRelevePaysVille(*fStore, *fDebts, *fClients, bequille, fConsole)
                           .RelevePaysVilleDocument("SENEGAL"));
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
                  "EN VOTRE AIMABLE REGLEMENT.", "page 1/1"}));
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

// The lines of each page of File, in order.
std::vector<std::vector<std::string>> Pages(const std::string& File) {
    const std::string info = PdfInfo(File);
    const int count = std::atoi(InfoLine(info, "Pages:").substr(6).c_str());
    std::vector<std::vector<std::string>> pages;
    for (int page = 1; page <= count; ++page) {
        pages.push_back(PdfLines(PdfPageText(File, page)));
    }
    return pages;
}

// Every page ends with "page n/N"; every page after the first begins with Head. Answers the lines of
// the pages without them, page by page.
std::vector<std::vector<std::string>> Bodies(const std::vector<std::vector<std::string>>& Pages,
                                             const std::string& Head) {
    std::vector<std::vector<std::string>> bodies;
    for (size_t page = 0; page < Pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        std::vector<std::string> lines = Pages[page];
        EXPECT_GE(lines.size(), page == 0 ? 1u : 2u);
        if (lines.empty()) {
            bodies.emplace_back();
            continue;
        }
        EXPECT_EQ(lines.back(), "page " + std::to_string(page + 1) + "/" + std::to_string(Pages.size()));
        lines.pop_back();
        if (page > 0 && !lines.empty()) {
            EXPECT_EQ(lines.front(), Head);
            lines.erase(lines.begin());
        }
        bodies.push_back(std::move(lines));
    }
    return bodies;
}

// No page of a country's statement ends on a client's heading or starts with a total: a client's
// block whole on one page when it fits, its heading again with "(suite)" when it does not.
void ExpectEachClientKeptTogether(const std::vector<std::vector<std::string>>& Bodies) {
    for (size_t page = 0; page < Bodies.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<std::string>& body = Bodies[page];
        ASSERT_FALSE(body.empty());
        auto start = body.begin();
        start += start->ends_with(" (suite)") ? 1 : 0;
        EXPECT_FALSE(start->starts_with("Total du")) << *start;
        // A heading is the company, the code and contact, the telephones: an invoice follows it.
        const std::string& last = body.back();
        EXPECT_TRUE(last.starts_with("Total du") || last.starts_with("FA") || last.starts_with("TOTAL AU"))
            << last;
    }
}

TEST_F(ReportPdfTest, ALongCountryStatementKeepsEachClientTogether) {
    ExpectEachClientKeptTogether(
        Bodies(Pages(LongSenegalStatement()), "FACTURES SENEGAL DUES AU 01/06/2021"));
}

// The same through the statements' tool, as the operator runs it, with clients of one to twelve
// invoices: page ends fall on every line of a block, the last lines of a page among them, which the
// layout carries over to the next page.
TEST_F(ReportPdfTest, TheToolsCountryStatementKeepsEachClientTogether) {
    std::vector<TClientData> ledger;
    std::vector<std::string> base;
    for (int i = 0; i < 60; ++i) {
        const std::string code = std::to_string(2000 + i);
        std::vector<TFactureData> factures;
        for (int f = 0; f <= i % 12; ++f) {
            factures.push_back({"FA" + std::to_string(40000 + 20 * i + f), "due", "01/05/2021", "100"});
        }
        ledger.push_back({code, factures});
        base.push_back(code + ";SOCIETE " + code + ";BP " + code + ";DAKAR;SENEGAL;+221 1;+221 2;");
    }
    LoadLedger(ledger);
    LoadClientBase(base);
    TRelevesPdf tool(*fStore, *fDebts, *fClients,
                     {.WriteLine = [](const std::string&) {}, .Console = fConsole}, ReportPdfs);
    ASSERT_TRUE(tool.WriteReleves("SENEGAL", "", "releves"));
    ExpectEachClientKeptTogether(Bodies(Pages("releves/SENEGAL.pdf"), "FACTURES SENEGAL DUES AU 01/06/2021"));
}

// The same statement's pages: numbered, headed after the first, a long client's heading again with
// "(suite)", no line lost, and no other font than the statement's own.
TEST_F(ReportPdfTest, ALongCountryStatementGoesOnToNumberedHeadedPages) {
    const std::string file = LongSenegalStatement();
    const std::string title = "FACTURES SENEGAL DUES AU 01/06/2021";
    const auto bodies = Bodies(Pages(file), title);
    ASSERT_GT(bodies.size(), 2u);
    std::vector<std::string> lines;
    bool continued = false;
    for (size_t page = 0; page < bodies.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<std::string>& body = bodies[page];
        ASSERT_FALSE(body.empty());
        std::vector<std::string>::const_iterator start = body.begin();
        if (start->ends_with(" (suite)")) {
            EXPECT_EQ(*start, "<b>LONGUE</b> =1+1 - 0999 (suite)");
            continued = true;
            ++start;
        }
        lines.insert(lines.end(), start, body.end());
    }
    EXPECT_TRUE(continued);
    EXPECT_EQ(lines.front(), title);
    EXPECT_EQ(lines.back(), "TOTAL AU 01/06/2021 : 4 700,00 euros");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Total du : 100,00 euros"), 40);
    EXPECT_NE(PdfInfo(file).find("Title:           " + title + "\n"), std::string::npos);
    // The heads and the numbers in a font the statement already draws.
    EXPECT_EQ(Fonts(file).size(), 2u);
}

// A statement of 500 invoices: its pages after the first say whose it is, and the total, its words
// and the closing line stay with the last invoice line.
TEST_F(ReportPdfTest, ALongStatementEndsWithItsLastInvoicesAndSaysWhoseEachPageIs) {
    std::vector<TFactureData> factures;
    for (int i = 0; i < 500; ++i) {
        factures.push_back({"FA" + std::to_string(50000 + i), "due", "01/05/2021", "1,01"});
    }
    LoadLedger({{"0101", factures}});
    LoadClientBase({"0101;<b>X</b> =1+1;BP 1205 AKWA;DOUALA;CAMEROUN;;;"});
    TBequille bequille;
    const std::optional<TRichDocument> releve =
        TReleveClient(*fStore, *fDebts, *fClients, bequille, fConsole).ReleveClientDocument("0101");
    ASSERT_TRUE(releve);
    const std::string file = Written(*releve);
    const auto bodies = Bodies(Pages(file), "RELEVE DES FACTURES DUES AU 01/06/2021 - <b>X</b> =1+1 (0101)");
    ASSERT_GT(bodies.size(), 5u);
    size_t listed = 0;
    for (const auto& body : bodies) {
        listed += static_cast<size_t>(std::count_if(body.begin(), body.end(), [](const std::string& Line) {
            return Line.starts_with("Facture FA");
        }));
    }
    EXPECT_EQ(listed, 500u);
    const std::vector<std::string>& last = bodies.back();
    ASSERT_GE(last.size(), 4u);
    EXPECT_TRUE(last[last.size() - 4].starts_with("Facture FA50499")) << last[last.size() - 4];
    EXPECT_EQ(last[last.size() - 3], "TOTAL DU : 505,00 euros soit 331 258 FCFA");
    EXPECT_EQ(last[last.size() - 2], "RELEVE ARRETE A LA SOMME DE CINQ CENT CINQ EUROS 0.");
    EXPECT_EQ(last.back(), "EN VOTRE AIMABLE REGLEMENT.");
    EXPECT_EQ(Fonts(file).size(), 2u);
}

// A company or address too long for one line wraps under its own first line, not back under the
// label beside it.
TEST_F(ReportPdfTest, TheAddressBlockWrapsAsABlock) {
    const std::string societe = "ETABLISSEMENTS PHARMACEUTIQUES PARAPHARMACEUTIQUES LITTORAUX";
    ASSERT_EQ(societe.size(), 60u);
    LoadClientBase({"0101;" + societe + ";BP 1205 AKWA;DOUALA;CAMEROUN;;;"});
    TBequille bequille;
    const std::string file =
        Written(*TReleveClient(*fStore, *fDebts, *fClients, bequille, fConsole).ReleveClientDocument("0101"));
    // The left edge of each row of the company and the address.
    std::vector<double> edges;
    for (const std::vector<TWordBox>& row : WordRows(file)) {
        for (const std::string word : {"ETABLISSEMENTS", "PARAPHARMACEUTIQUES", "LITTORAUX", "AKWA"}) {
            if (std::any_of(row.begin(), row.end(),
                            [&word](const TWordBox& Box) { return Box.Text == word; })) {
                edges.push_back(row.front().Left);
                break;
            }
        }
    }
    ASSERT_GE(edges.size(), 3u);
    for (const double edge : edges) {
        EXPECT_NEAR(edge, edges.front(), 0.5);
    }
}

// Amounts from a cent to 999 999 999,99 euros stand in columns, their right edges at the same place,
// in a client's statement and in its country's, beside a company and an address from outside.
TEST_F(ReportPdfTest, AmountsStandInColumnsUpToNineHundredMillions) {
    const std::vector<std::string> amounts = {"0.01", "1",         "12.34",       "999.99",
                                              "1000", "123456.78", "999999999.99"};
    std::vector<TFactureData> factures;
    for (size_t i = 0; i < amounts.size(); ++i) {
        factures.push_back({"FA" + std::to_string(60000 + i), "due", "01/05/2021", amounts[i]});
    }
    factures.push_back({"FA60100", "partiel", "02/05/2021", "500", {{"1", "03/05/2021", "0.01", "=1+1"}}});
    factures.push_back({"FA60101", "surpaye", "02/05/2021", "100", {{"1", "03/05/2021", "200", "<b>X</b>"}}});
    LoadLedger({{"0101", factures, "note\n=1+1 \x1b"}});
    LoadClientBase({"0101;" + HostileTexts()[0] + " " + HostileTexts()[3] + " " + HostileTexts()[4] + ";" +
                    HostileTexts()[2] + ";DAKAR;SENEGAL;+221 1;;"});
    TBequille bequille;
    const std::vector<std::pair<std::string, TRichDocument>> statements = {
        {"client",
         *TReleveClient(*fStore, *fDebts, *fClients, bequille, fConsole).ReleveClientDocument("0101")},
        {"country", TRelevePaysVille(*fStore, *fDebts, *fClients, bequille, fConsole)
                        .RelevePaysVilleDocument("SENEGAL")}};
    for (const auto& [name, document] : statements) {
        SCOPED_TRACE(name);
        const std::string file = Written(document);
        std::vector<double> euros;
        std::vector<double> fcfa;
        for (const std::vector<TWordBox>& row : WordRows(file)) {
            const std::string& first = row.front().Text;
            if (first.starts_with("FA6") || first == "Facture" || first == "Solde" || first == "Trop") {
                euros.push_back(AmountEnd(row, "euros").value_or(0));
                if (name == "country") {
                    fcfa.push_back(AmountEnd(row, "FCFA").value_or(0));
                }
            }
        }
        ASSERT_EQ(euros.size(), amounts.size() + 2);
        for (const std::vector<double>& column : {euros, fcfa}) {
            for (const double edge : column) {
                EXPECT_NEAR(edge, column.front(), 0.5);
            }
        }
        const std::vector<std::string> lines = PdfLines(PdfText(file));
        for (const std::string amount :
             {"0,01 euros", "999 999 999,99 euros", "499,99 euros", "-100,00 euros"}) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&amount](const std::string& Line) {
                return Line.ends_with(amount) || Line.find(amount + " ") != std::string::npos;
            })) << amount;
        }
    }
}

// Characters outside the Basic Multilingual Plane are drawn, from a fallback font; the toolkit's PDF
// writer maps glyphs back to characters for U+0000 to U+FFFF only, so a search finds the company
// without them, and nothing in their place; the title keeps them all.
TEST_F(ReportPdfTest, ACompanyBeyondTheBasicPlaneKeepsItsOtherCharactersAndItsTitle) {
    const std::string societe = "PHARMACIE \xF0\x9D\x90\x80"
                                "BC \xF0\x9F\x98\x80 \xC3\x89TOILE";
    LoadClientBase({"0101;" + societe + ";BP 1205 AKWA;DOUALA;CAMEROUN;;;"});
    TBequille bequille;
    const std::string file =
        Written(*TReleveClient(*fStore, *fDebts, *fClients, bequille, fConsole).ReleveClientDocument("0101"));
    // Characters of four bytes in UTF-8 left out.
    const auto inThePlane = [](std::string Text) {
        for (size_t at = Text.find('\xF0'); at != std::string::npos; at = Text.find('\xF0', at)) {
            Text.erase(at, 4);
        }
        return Text;
    };
    const std::vector<std::string> lines = PdfLines(PdfText(file));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(inThePlane(lines[3]), PdfLines(inThePlane(societe)).front());
    EXPECT_NE(PdfInfo(file).find("Title:           RELEVE DES FACTURES DUES AU 01/06/2021 - " + societe +
                                 " (0101)\n"),
              std::string::npos);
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
    document.Paragraphs = {{paLeft, {{"A L'ATTENTION DE :", face}}, face, {}},
                           {paLeft, {{"\t" + GetParam() + " fin", face}}, face, {}},
                           {paLeft, {{"OBJET", face}}, face, {}}};
    const std::string file = "hostile.pdf";
    WriteWholeFile(file, ReportPdf(document));
    EXPECT_EQ(PdfLines(PdfText(file)),
              (std::vector<std::string>{"A L'ATTENTION DE :", PrintableLine(GetParam()) + " fin", "OBJET",
                                        "page 1/1"}));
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
        document.Paragraphs = {{paLeft, {{"A L'ATTENTION DE :", face}}, face, {}},
                               {paLeft, {{"\t" + hostile + " fin", face}}, face, {}}};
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
