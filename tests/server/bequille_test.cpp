/*
 * Drives a buffer of numbered text lines through writes and column starts, then checks either the
 * lines it holds or the rich document it is transferred into. The order of calls is start, write
 * or set tabs by line index, then transfer, which fills the document's paragraphs and ends the
 * started state. Each character carries its own font parameters in the buffer, and the transfer
 * groups equal neighbours into runs. Refused calls show up as captured error messages, so several
 * tests end by comparing that list.
 */
#include <gtest/gtest.h>

#include "reports/bequille.h"
#include "support/captured_messages.h"

namespace {

// The three flags are bold, italic and underlined, in the same order as the three booleans
// WriteInBequille takes after the text.
const TFontStyles Plain{};
const TFontStyles Bold{true, false, false};
const TFontStyles BoldUnderlined{true, false, true};

// Takes the font name from the class itself, so the expectations vary only in size and style.
TFontParams Times(int32_t Size, TFontStyles Style) {
    return {TBequille::FontName, Size, Style};
}

// GoogleTest builds a new fixture for each test, so every test begins with a buffer not yet
// started and an empty document.
class BequilleTest : public testing::Test {
protected:
    TCapturedMessages fMessages;
    TBequille fBequille;
    TRichDocument fDocument;
};

} // namespace

TEST_F(BequilleTest, AWriteCreatesTheLinesUpToItsOwn) {
    fBequille.InitBequille();
    fBequille.WriteInBequille("TITRE", true, false, true, paCenter, 22, 5);
    // Held by reference across the later writes: the size check of 9 further down reads the same
    // live vector, not a copy from this point.
    const std::vector<TBequilleLine>& lines = fBequille.Lines();
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].Text, "");
        EXPECT_TRUE(lines[i].Chars.empty());
        EXPECT_EQ(lines[i].Alignment, paLeft);
    }
    EXPECT_EQ(lines[5].Text, "TITRE");
    // One entry per character: the five letters of "TITRE" give five equal entries.
    EXPECT_EQ(lines[5].Chars, std::vector<TFontParams>(5, Times(22, BoldUnderlined)));
    EXPECT_EQ(lines[5].Alignment, paCenter);

    // A later line may be written before an earlier one; an empty write still creates its line and
    // gives it its alignment.
    fBequille.WriteInBequille("", false, false, false, paRight, 12, 8);
    fBequille.WriteInBequille("x", false, false, false, paLeft, 12, 2);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8].Text, "");
    EXPECT_EQ(lines[8].Alignment, paRight);
    EXPECT_EQ(lines[2].Text, "x");
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(BequilleTest, WritesToOneLineKeepTheirOwnSizesAndTheLastAlignment) {
    fBequille.InitBequille();
    fBequille.WriteInBequille("DATE", true, false, true, paCenter, 14, 0);
    fBequille.WriteInBequille(" : 01/06/2021", false, false, false, paLeft, 16, 0);
    fBequille.TransferBequilleToRichMemo(fDocument);
    ASSERT_EQ(fDocument.Paragraphs.size(), 1u);
    const TRichParagraph& line = fDocument.Paragraphs[0];
    EXPECT_EQ(line.Alignment, paLeft);
    // The second write is appended after the first: 14 and 16 stay as two runs, while the
    // paragraph has a single alignment, which the last write replaces.
    EXPECT_EQ(line.Runs, (std::vector<TRichRun>{{"DATE", Times(14, BoldUnderlined)},
                                                {" : 01/06/2021", Times(16, Plain)}}));
    EXPECT_EQ(line.BreakFont, Times(16, Plain));
}

TEST_F(BequilleTest, OneSetOfParametersGivesOneRunOverTheWholeTextBreaksIncluded) {
    fBequille.InitBequille();
    fBequille.WriteInBequille("un", false, true, false, paLeft, 12, 0);
    fBequille.WriteInBequille("deux", false, true, false, paJustify, 12, 1);
    fBequille.WriteInBequille("trois", false, true, false, paLeft, 12, 2);
    fBequille.TransferBequilleToRichMemo(fDocument);
    const TFontParams italic = Times(12, {false, true, false});
    // If italic were the default font, the break fonts expected below could not show that the
    // breaks take the text's parameters.
    ASSERT_NE(italic, TRichDocument::DefaultFont());
    EXPECT_EQ(fDocument.Paragraphs, (std::vector<TRichParagraph>{{paLeft, {{"un", italic}}, italic, {}},
                                                                 {paJustify, {{"deux", italic}}, italic, {}},
                                                                 {paLeft, {{"trois", italic}}, italic, {}}}));
}

TEST_F(BequilleTest, RunsFollowTheChangesOfParametersAcrossLines) {
    fBequille.InitBequille();
    // Line 0 stays empty: leading breaks keep the view's default font until the first character.
    fBequille.WriteInBequille("é", true, false, false, paLeft, 14, 1);
    fBequille.WriteInBequille("tat", false, false, false, paLeft, 14, 1);
    // Line 2 is empty: its break goes on with the plain run before it.
    fBequille.WriteInBequille("TOTAL", true, false, true, paRight, 14, 3);
    fBequille.TransferBequilleToRichMemo(fDocument);
    EXPECT_EQ(fDocument.Paragraphs,
              (std::vector<TRichParagraph>{
                  {paLeft, {}, TRichDocument::DefaultFont(), {}},
                  // "é" takes two positions on both sides: the run boundary falls after both bytes.
                  {paLeft, {{"é", Times(14, Bold)}, {"tat", Times(14, Plain)}}, Times(14, Plain), {}},
                  {paLeft, {}, Times(14, Plain), {}},
                  {paRight, {{"TOTAL", Times(14, BoldUnderlined)}}, Times(14, BoldUnderlined), {}},
              }));
}

// A column is the blanks around the line's end when it is started, those written before and after
// it, or none; the text keeps them, and a tab started on a later line creates the lines up to it.
TEST_F(BequilleTest, AColumnSpansTheBlanksAroundWhereItStarts) {
    fBequille.InitBequille();
    fBequille.WriteInBequille("Facture FA1   ", false, false, false, paLeft, 16, 0);
    fBequille.TabInBequille(0, 175, taLeft);
    fBequille.WriteInBequille("du 01/05/2021", false, false, false, paLeft, 16, 0);
    fBequille.TabInBequille(0, 370, taDecimal);
    fBequille.WriteInBequille("\t  1,00 euros", false, false, false, paLeft, 16, 0);
    fBequille.TabInBequille(0, 455, taRight);
    fBequille.WriteInBequille("fin", false, false, false, paLeft, 16, 0);
    fBequille.TabInBequille(2, 10, taLeft);
    fBequille.TransferBequilleToRichMemo(fDocument);
    ASSERT_EQ(fDocument.Paragraphs.size(), 3u);
    EXPECT_EQ(fDocument.Paragraphs[0].Text(), "Facture FA1   du 01/05/2021\t  1,00 eurosfin");
    // Start, end, position, kind. "Facture FA1" ends at 11 and its three blanks at 14, giving 11
    // to 14. The date's 13 characters end at 27, and the tab character and two spaces after it
    // count as blanks, giving 27 to 30. "1,00 euros" ends at 40 with no blank on either side, so
    // the last column is empty, 40 to 40.
    EXPECT_EQ(
        fDocument.Paragraphs[0].Tabs,
        (std::vector<TRichTab>{{11, 14, 175, taLeft}, {27, 30, 370, taDecimal}, {40, 40, 455, taRight}}));
    EXPECT_EQ(fDocument.Paragraphs[2].Tabs, (std::vector<TRichTab>{{0, 0, 10, taLeft}}));
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(BequilleTest, BadWritesAreReportedAndChangeNothing) {
    const std::string negative =
        "Scrivel4_Unit:TScrivel_Form.WriteInBequille:numero de ligne doit etre positif";
    const std::string notStarted = "TScrivel_Form.WriteInBequille: InitBequille first";

    // Before InitBequille both calls are refused with a message, and neither starts the buffer
    // implicitly.
    fBequille.WriteInBequille("avant", false, false, false, paLeft, 12, 0);
    fBequille.TabInBequille(0, 10, taLeft);
    EXPECT_FALSE(fBequille.Started());

    fBequille.InitBequille();
    fBequille.WriteInBequille("ligne", false, false, false, paCenter, 12, 1);
    fBequille.WriteInBequille("negative", false, false, false, paRight, 12, -1);
    fBequille.TabInBequille(-1, 10, taLeft);
    ASSERT_EQ(fBequille.Lines().size(), 2u);
    EXPECT_TRUE(fBequille.Lines()[1].Tabs.empty());
    EXPECT_EQ(fBequille.Lines()[1].Text, "ligne");
    EXPECT_EQ(fBequille.Lines()[1].Alignment, paCenter);

    // A transfer spends the buffer.
    fBequille.TransferBequilleToRichMemo(fDocument);
    EXPECT_FALSE(fBequille.Started());
    fBequille.WriteInBequille("apres", false, false, false, paLeft, 12, 0);
    // The messages come in call order: write and tab before the start, write and tab at -1, then
    // the write after the transfer, which fails just like one before any start.
    EXPECT_EQ(
        fMessages.Errors(),
        (std::vector<std::string>{notStarted, "TBequille.TabInBequille: InitBequille first", negative,
                                  "TBequille.TabInBequille: numero de ligne doit etre positif", notStarted}));
    // The refused "apres" never reaches the document, which keeps the two paragraphs transferred.
    ASSERT_EQ(fDocument.Paragraphs.size(), 2u);
    EXPECT_EQ(fDocument.Paragraphs[1].Text(), "ligne");

    // Starting again gives an empty buffer, whatever came before.
    fBequille.InitBequille();
    // The first start follows a spent buffer and a refused write, this one a buffer already
    // started; both are accepted.
    fBequille.InitBequille();
    EXPECT_TRUE(fBequille.Lines().empty());
}
