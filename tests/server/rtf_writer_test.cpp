/*
 * Checks the RTF that DocumentToRtf makes of a TRichDocument in two ways: against exact control
 * words, and by what another program, unrtf, reads back from it. Times and Paragraph build the
 * input, and Body cuts the header off so that the style cases compare paragraphs alone. The
 * read-back goes through the shell and unrtf's HTML, which UnrtfLines turns into plain lines to
 * compare with each paragraph's own text. That test needs unrtf on the path.
 */
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>

#include "reports/rtf_writer.h"
#include "support/scoped_work_dir.h"

namespace {

const TFontParams Default = TRichDocument::DefaultFont();

// Size is in points, while RTF's \fs counts half-points: 14 here is expected as \fs28. Size 12 is
// expected without any \fs, since 24 half-points is RTF's default.
TFontParams Times(int32_t Size, bool Bold = false, bool Italic = false, bool Underline = false) {
    return {"Times new roman", Size, {Bold, Italic, Underline}};
}

// The break takes the last run's font, so the expected text goes straight from that run to \par
// with no font change between. The font is copied before Runs is moved from.
TRichParagraph Paragraph(std::vector<TRichRun> Runs, TParaAlignment Alignment = paLeft) {
    const TFontParams breakFont = Runs.empty() ? Default : Runs.back().Font;
    return {Alignment, std::move(Runs), breakFont, {}};
}

// What follows the font table and the page's setup: the paragraphs.
std::string Body(const std::string& Rtf) {
    // The newline in the pattern matters: the footer holds a \pard too, but behind "{\footer" and
    // not at the start of a line.
    const size_t start = Rtf.find("\n\\pard");
    return start == std::string::npos ? Rtf : Rtf.substr(start + 1);
}

// Returns what the command wrote to its standard output, and an empty string when no pipe could be
// opened. The exit status is not kept, so a command that failed shows only by its output.
std::string RunCommand(const std::string& Command) {
    std::string output;
    FILE* pipe = popen(Command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), read);
    }
    pclose(pipe);
    return output;
}

// The lines of the text that unrtf reads from an RTF file, through its HTML output (the one that
// decodes \u): a tab comes out as a run of non-breaking spaces closed by a new line, a paragraph as
// <br>.
std::vector<std::string> UnrtfLines(const std::string& RtfFile) {
    std::string html = RunCommand("unrtf --html " + RtfFile);
    const size_t body = html.find("<body>");
    const size_t end = html.find("</body>");
    if (body == std::string::npos || end == std::string::npos) {
        // Returned as a line so that the failed comparison prints what unrtf gave.
        return {"no body in: " + html};
    }
    html = html.substr(body + 6, end - body - 6);
    // The order of these replacements matters. Tabs go first, as they are known by the newline
    // closing them; the newlines left are only HTML layout and must go before <br> brings in the
    // real ones; <br> must be read before the other tags are dropped.
    html = std::regex_replace(html, std::regex("(&nbsp;)+\n"), "\t");
    html = std::regex_replace(html, std::regex("\n"), "");
    html = std::regex_replace(html, std::regex("<br>"), "\n");
    html = std::regex_replace(html, std::regex("<[^>]*>"), "");
    // Decoded after the tags are gone, or the text "<c>" would be dropped as a tag. &amp; stands
    // last, so that "&amp;lt;" ends as "&lt;" and not as "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&eacute;", "é"}, {"&Eacute;", "É"}, {"&egrave;", "è"}, {"&ecirc;", "ê"},
        {"&agrave;", "à"}, {"&ccedil;", "ç"}, {"&ocirc;", "ô"},  {"&euro;", "€"},
        {"&lt;", "<"},     {"&gt;", ">"},     {"&quot;", "\""},  {"&amp;", "&"}};
    for (const auto& [entity, text] : entities) {
        html = std::regex_replace(html, std::regex(entity), text);
    }
    std::vector<std::string> lines;
    size_t from = 0;
    // A line counts only once its newline is found, so an empty paragraph gives an empty line and
    // whatever follows the last <br> is left out.
    for (size_t at = html.find('\n'); at != std::string::npos; at = html.find('\n', from)) {
        lines.push_back(html.substr(from, at - from));
        from = at + 1;
    }
    return lines;
}

} // namespace

TEST(RtfWriter, WritesAPlainDocumentWithItsFontTable) {
    TRichDocument document;
    document.AddLine("TEST");
    // Lengths are in twentieths of a point, 1440 to the inch: 22 mm / 25.4 * 1440 = 1247. The text
    // needs no \f0, as \deff0 already selects that font.
    EXPECT_EQ(DocumentToRtf(document),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Sans Serif;}}\n"
              // A4, the PDF's margins of 22 mm, and "page n/N" at the foot of each page.
              "\\paperw11906\\paperh16838\\margl1247\\margr1247\\margt1247\\margb1247\n"
              "{\\footer\\pard\\qr\\plain\\f0\\fs20 page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}/"
              "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n"
              "\\pard\\ql\\fs20 TEST\\par\n"
              "}\n");
    document.Paragraphs.push_back(Paragraph({{"x", Times(12)}}));
    const std::string rtf = DocumentToRtf(document);
    EXPECT_EQ(rtf.substr(0, rtf.find('\n') + 1),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Sans Serif;}{\\f1\\fnil Times new "
              "roman;}}\n");
}

TEST(RtfWriter, ControlWordsForEachStyleSizeAndAlignment) {
    const struct {
        const char* name;
        std::vector<TRichParagraph> paragraphs;
        const char* body;
    } cases[] = {
        {"bold, 14 points", {Paragraph({{"abc", Times(14, true)}})}, "\\pard\\ql\\f1\\fs28\\b abc\\par\n"},
        {"italic", {Paragraph({{"abc", Times(12, false, true)}})}, "\\pard\\ql\\f1\\i abc\\par\n"},
        {"underline switched off",
         {Paragraph({{"a", Times(12, false, false, true)}, {"b", Times(12)}})},
         "\\pard\\ql\\f1\\ul a\\ulnone b\\par\n"},
        {"bold and italic off, size changed",
         {Paragraph({{"a", Times(16, true, true)}, {" b", Times(22)}})},
         "\\pard\\ql\\f1\\fs32\\b\\i a\\fs44\\b0\\i0  b\\par\n"},
        {"alignments",
         {Paragraph({{"r", Times(12)}}, paRight), Paragraph({{"c", Times(12)}}, paCenter),
          Paragraph({{"j", Times(12)}}, paJustify), Paragraph({{"l", Times(12)}}, paLeft)},
         "\\pard\\qr\\f1 r\\par\n\\pard\\qc c\\par\n\\pard\\qj j\\par\n\\pard\\ql l\\par\n"},
        {"an empty line takes its break's font",
         {{paLeft, {}, Times(18, true), {}}},
         "\\pard\\ql\\f1\\fs36\\b\\par\n"},
        {"escapes and tabs",
         {Paragraph({{"a\\b{c}\t\td", Times(12)}})},
         "\\pard\\ql\\f1 a\\\\b\\{c\\}\\tab\\tab d\\par\n"},
        {"outside ASCII",
         {Paragraph({{"zéro€\xF0\x9F\x98\x80!", Times(12)}})},
         "\\pard\\ql\\f1 z\\u233\\'e9ro\\u8364\\'3f\\u-10179\\'3f\\u-8704\\'3f!\\par\n"},
        {"a byte that is not UTF-8",
         {Paragraph({{"a\xE9z", Times(12)}})},
         "\\pard\\ql\\f1 a\\u-3\\'3fz\\par\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRichDocument document;
        document.Paragraphs = c.paragraphs;
        EXPECT_EQ(Body(DocumentToRtf(document)), std::string(c.body) + "}\n");
    }
}

TEST(RtfWriter, UnrtfReadsTheSameTextBack) {
    TScopedWorkDir dir;
    TRichDocument document;
    // Chosen for what can be lost on the way: runs of tabs, an empty paragraph, accents, the euro
    // sign, and characters that RTF or HTML must escape.
    document.Paragraphs = {
        Paragraph({{"RELEVE DE FACTURES", Times(22, true, false, true)}}, paCenter),
        Paragraph({}),
        Paragraph({{"\t\t\t\t\tPHARMACIE DE L'ÉTOILE", Times(14)}}),
        Paragraph({{"Reçu à Yaoundé, forêt côtière", Times(12, false, true)}, {" : 12 €", Times(12, true)}}),
        Paragraph({{"TOTAL DU", Times(14, true, false, true)}, {" :\t\t1 234,56 euros", Times(14)}}),
        Paragraph({{"a \\ {b} <c> & \"d\"", Times(12)}}, paRight),
    };
    WriteWholeFile("releve.rtf", DocumentToRtf(document));
    std::vector<std::string> expected;
    for (const TRichParagraph& paragraph : document.Paragraphs) {
        expected.push_back(paragraph.Text());
    }
    EXPECT_EQ(UnrtfLines("releve.rtf"), expected);
}
