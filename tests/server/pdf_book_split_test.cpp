// A book of statements split into a PDF file per statement: each file read back on its own, as a
// reader's PDF software reads it (its pages, its title, its text and nothing of the others'), and
// through its own cross-reference table, which a lenient reader would rebuild without a word.
#include "tools/pdf_book_split.h"

#include <functional>
#include <gtest/gtest.h>

#include "lprintable_line.h"
#include "support/hostile_texts.h"
#include "support/pdf_reader.h"
#include "support/scoped_work_dir.h"
#include "tools/pdf_objects.h"

namespace {

// A PDF file of Objects, numbered from 1, with a cross-reference table and a trailer naming the
// information dictionary 1 and the catalog 2.
std::string PdfFile(const std::vector<std::string>& Objects) {
    std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < Objects.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    const size_t xref = file.size();
    file += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        file += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    return file + "trailer\n<< /Size " + std::to_string(Objects.size() + 1) +
           " /Info 1 0 R /Root 2 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A book as the drawing writes one: its information, its catalog, one level of pages sharing one
// font, each page with its text in a content stream whose length is an object of its own. Damage,
// when given, changes the objects first.
std::string Book(const std::vector<std::string>& PageTexts,
                 const std::function<void(std::vector<std::string>&)>& Damage = nullptr) {
    std::vector<std::string> objects = {
        // A string may hold what looks like a reference, and parentheses.
        "<< /Title (book) /Creator (Kestrune Server) /Subject (see 9 0 R \\(x\\) [) >>",
        "<< /Type /Catalog /Pages 3 0 R >>",
        "", // the page tree, once the pages are numbered
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<<\n/Font << /F1 4 0 R >>\n>>"};
    std::string kids;
    for (const std::string& text : PageTexts) {
        const size_t page = objects.size() + 1;
        const std::string content = "BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET";
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 3 0 R /Contents " + std::to_string(page + 1) +
                          " 0 R /Resources 5 0 R /MediaBox [0 0 595 842] >>");
        objects.push_back("<< /Length " + std::to_string(page + 2) + " 0 R >>\nstream\n" + content +
                          "\nendstream");
        objects.push_back(std::to_string(content.size()));
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PageTexts.size()) +
                 " /ProcSet [/PDF /Text] >>";
    if (Damage) {
        Damage(objects);
    }
    return PdfFile(objects);
}

// Book as a file updated in place has it: its trailer names the table before its own.
std::string Updated(std::string Book) {
    return Book.replace(Book.find("/Info"), 0, "/Prev 9 ");
}

// Every object of File read through its own table: its offsets are right and it has nothing else.
void ExpectReadThroughItsTable(const std::string& File) {
    TPdfFile pdf;
    std::string cause;
    ASSERT_TRUE(pdf.Open(File, cause)) << cause;
    const std::optional<long long> size = pdf.Trailer().Find("/Size")->Integer();
    ASSERT_TRUE(size);
    for (int number = 1; number < *size; ++number) {
        EXPECT_TRUE(pdf.Object(number, cause)) << cause;
    }
}

class PdfBookSplitTest : public testing::Test {
protected:
    TScopedWorkDir fDir;
};

} // namespace

TEST_F(PdfBookSplitTest, EachPartIsAFileOfItsOwnWithItsPagesAndItsTitle) {
    // Titles as the drawing gives them: outside text made one printable line, with what a PDF string
    // must escape, accents and a character beyond 16 bits.
    std::vector<std::string> titles;
    for (const std::string& hostile : HostileTexts()) {
        titles.push_back(PrintableLine("RELEVE - " + hostile));
    }
    titles.push_back("RELEVE \\ (0101) \xC3\x89TAPE \xF0\x9D\x84\x9E");
    const std::vector<int> pages = {1, 2, 1, 1, 3, 1};
    std::vector<std::string> texts;
    std::vector<TPdfBookPart> parts;
    for (size_t part = 0; part < pages.size(); ++part) {
        for (int page = 1; page <= pages[part]; ++page) {
            texts.push_back("RELEVE " + std::to_string(part) + " PAGE " + std::to_string(page));
        }
        parts.push_back({pages[part], titles[part]});
    }
    std::vector<std::string> files;
    std::string cause;
    ASSERT_TRUE(SplitPdfBook(Book(texts), parts, files, cause)) << cause;
    ASSERT_EQ(files.size(), parts.size());
    for (size_t part = 0; part < parts.size(); ++part) {
        SCOPED_TRACE(part);
        ExpectReadThroughItsTable(files[part]);
        const std::string file = "part" + std::to_string(part) + ".pdf";
        WriteWholeFile(file, files[part]);
        std::vector<std::string> expected;
        for (int page = 1; page <= pages[part]; ++page) {
            expected.push_back("RELEVE " + std::to_string(part) + " PAGE " + std::to_string(page));
        }
        EXPECT_EQ(PdfLines(PdfText(file)), expected);
        const std::string info = PdfInfo(file);
        EXPECT_NE(info.find("Title:           " + titles[part] + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Creator:         Kestrune Server\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Subject:         see 9 0 R (x) [\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Pages:           " + std::to_string(pages[part]) + "\n"), std::string::npos)
            << info;
        EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
        EXPECT_NE(PdfFonts(file).find("Helvetica"), std::string::npos);
    }
}

TEST_F(PdfBookSplitTest, ABookNotOfTheDrawingsKindOrNotOfThePartsIsNotSplit) {
    const std::vector<std::string> twoPages = {"UN", "DEUX"};
    const struct {
        std::string name;
        std::string book;
        std::vector<int> pages;
        std::string cause;
    } cases[] = {
        {"not a PDF", "<html>", {1}, "pas de \"startxref\""},
        {"more pages than the parts'", Book(twoPages), {1}, "le PDF a 2 pages, les documents 1"},
        {"fewer pages than the parts'", Book(twoPages), {2, 1}, "le PDF a 2 pages, les documents 3"},
        {"a part without a page", Book(twoPages), {2, 0}, "document sans page"},
        {"a missing object",
         Book(twoPages,
              [](std::vector<std::string>& Objects) { Objects[4] = "<< /Font << /F1 40 0 R >> >>"; }),
         {1, 1},
         "objet 40 absent"},
        {"a stream running past its end",
         Book(twoPages, [](std::vector<std::string>& Objects) { Objects[7] = "9999"; }),
         {1, 1},
         "flux de longueur inconnue"},
        {"a length that is its own stream",
         Book(twoPages,
              [](std::vector<std::string>& Objects) {
                  Objects[6].replace(Objects[6].find("/Length 8 0 R"), 13, "/Length 7 0 R");
              }),
         {1, 1},
         "objet 7 sans fin"},
        {"pages under pages",
         Book(twoPages,
              [](std::vector<std::string>& Objects) { Objects[5] = "<< /Type /Pages /Kids [] >>"; }),
         {1, 1},
         "arbre de pages a plusieurs niveaux"},
        {"a table updated in place", Updated(Book(twoPages)), {1, 1}, "fichier mis a jour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TPdfBookPart> parts;
        for (const int pages : c.pages) {
            parts.push_back({pages, "RELEVE"});
        }
        std::vector<std::string> files;
        std::string cause;
        EXPECT_FALSE(SplitPdfBook(c.book, parts, files, cause));
        EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    }
}
