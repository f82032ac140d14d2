// The RTF reply as a word processor lays it out: LibreOffice converts a long client statement to PDF,
// read back with poppler's tools: A4 pages, each numbered in its footer, carrying the lines the
// statement is composed of.
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "server/report_fixture.h"
#include "support/hostile_texts.h"
#include "support/pdf_reader.h"

namespace {

// The PDF file LibreOffice makes of Rtf in Dir, with a profile of its own there: runs side by side
// never share one. Empty, with the cause as a test failure, when it made none.
std::string ConvertedByOffice(const std::string& Rtf, const QString& Dir) {
    const std::string source = (Dir + "/releve.rtf").toStdString();
    WriteWholeFile(source, Rtf);
    QProcess office;
    office.start("soffice", {"-env:UserInstallation=file://" + Dir + "/profil", "--headless", "--convert-to",
                             "pdf", "--outdir", Dir, QString::fromStdString(source)});
    const bool finished = office.waitForFinished(120000);
    const std::string pdf = (Dir + "/releve.pdf").toStdString();
    if (!finished || !std::filesystem::exists(pdf)) {
        ADD_FAILURE() << "soffice made no PDF (package libreoffice-writer-nogui): "
                      << office.readAllStandardError().toStdString();
        return "";
    }
    return pdf;
}

// The words of Text: what blanks, tabs and line breaks separate, the control characters left out as
// the RTF reply leaves them out.
std::vector<std::string> Words(const std::string& Text) {
    std::string printable;
    for (const char c : Text) {
        if (c == '\t' || c == '\n' || c == '\f') {
            printable += ' ';
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            printable += c;
        }
    }
    std::istringstream words(printable);
    return {std::istream_iterator<std::string>(words), {}};
}

class OfficeRtfTest : public TReportFixture {};

} // namespace

TEST_F(OfficeRtfTest, ALongStatementIsLaidOutOnNumberedA4Pages) {
    std::vector<TFactureData> factures;
    for (int i = 0; i < 120; ++i) {
        // Every third partly paid.
        const bool partiel = i % 3 == 0;
        factures.push_back({"FA" + std::to_string(50000 + i), partiel ? "partiel" : "due", "01/05/2021",
                            std::to_string(1000 + 997 * i) + ",5",
                            partiel ? std::vector<TPaiementData>{{"1", "02/05/2021", "0,25"}}
                                    : std::vector<TPaiementData>{}});
    }
    LoadLedger({{"0101", factures}});
    const std::vector<std::string>& hostile = HostileTexts();
    LoadClientBase({"0101;" + hostile[0] + " " + hostile[3] + " " + hostile[4] + ";" + hostile[2] +
                    ";DOUALA;CAMEROUN;;;"});
    const std::string rtf = Request("RELEVECLIENT", "0101");
    ASSERT_TRUE(rtf.starts_with("{\\rtf1"));
    // The lines of the statement, as the preview shows the reply.
    std::vector<std::string> expected;
    for (const TRichParagraph& paragraph : fConsole.RichMemo1.Paragraphs) {
        const std::vector<std::string> words = Words(paragraph.Text());
        expected.insert(expected.end(), words.begin(), words.end());
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = ConvertedByOffice(rtf, dir.path());
    ASSERT_FALSE(pdf.empty());
    const std::string info = PdfInfo(pdf);
    const size_t size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << info;
    double width = 0;
    double height = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_NEAR(width, 595, 1);
    EXPECT_NEAR(height, 842, 1);
    const int pages = std::atoi(info.c_str() + info.find("Pages:") + 6);
    ASSERT_GT(pages, 2);

    std::vector<std::string> words;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<std::string> lines = PdfLines(PdfPageText(pdf, page));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "page " + std::to_string(page) + "/" + std::to_string(pages));
        lines.pop_back();
        for (const std::string& line : lines) {
            const std::vector<std::string> found = Words(line);
            words.insert(words.end(), found.begin(), found.end());
        }
    }
    EXPECT_EQ(words, expected);
}
