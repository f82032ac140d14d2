/*
 * Checks how the words after the program's name become a tool and its options.
 * ParseToolCommandLine gives either Options or, when the line is refused, an Error to show the
 * operator, so the tests look at Options before reading through it. One test covers accepted
 * lines, one the refusals with their exact messages, and the last the choice of a chart format
 * from a file name.
 */
#include "tools/tool_options.h"

#include <gtest/gtest.h>

#include "tools/chart_format.h"

namespace {

// Splits at single spaces, so a value can hold no space, and two spaces in a row would give an
// empty word. "a b" gives "a" from 0 to 1, then "b" from 2 to 3, and pos 4 ends the loop.
std::vector<std::string> Words(const std::string& Text) {
    std::vector<std::string> words;
    for (size_t pos = 0; pos < Text.size();) {
        // find gives npos for the last word; taking the smaller of the two ends that word at the
        // end of the text.
        const size_t end = std::min(Text.find(' ', pos), Text.size());
        words.push_back(Text.substr(pos, end - pos));
        pos = end + 1;
    }
    return words;
}

} // namespace

TEST(ToolOptionsTest, EachToolTakesItsOwnOptions) {
    // --a comes before --de here: the options' order is free, and the months are compared only as
    // a pair. The extension's capitals are accepted and the path is kept as typed.
    const TToolCommandLine history = ParseToolCommandLine(
        Words("--tool historique-situations --chart out/h.SVG --a 02/2021 --de 11/2020"));
    // ASSERT and not EXPECT, as the lines below dereference Options.
    ASSERT_TRUE(history.Options) << history.Error;
    EXPECT_EQ(history.Options->Tool, TTool::HistoriqueSituations);
    EXPECT_EQ(history.Options->Months.First, (TMonth{2020, 11}));
    EXPECT_EQ(history.Options->Months.Last, (TMonth{2021, 2}));
    EXPECT_EQ(history.Options->ChartFile, "out/h.SVG");

    // Without options: the history's default months, the balance as at today, no chart.
    const TToolCommandLine balance = ParseToolCommandLine(Words("--tool balance-agee"));
    ASSERT_TRUE(balance.Options);
    // The default months are filled in even for a tool that refuses --de and --a.
    EXPECT_EQ(balance.Options->Months.First, (TMonth{2015, 1}));
    EXPECT_EQ(balance.Options->Months.Last, (TMonth{2019, 12}));
    // AsAt stays empty when no date was given, so a tool can tell that from a date typed by the
    // operator.
    EXPECT_FALSE(balance.Options->AsAt);
    EXPECT_FALSE(balance.Options->Csv);
    EXPECT_EQ(balance.Options->ChartFile, "");

    // 29 February is accepted because 2020 is a leap year; 31/02/2021 is among the refusals below.
    const TToolCommandLine dated = ParseToolCommandLine(Words("--tool balance-agee --csv --au 29/02/2020"));
    ASSERT_TRUE(dated.Options);
    EXPECT_EQ(dated.Options->AsAt, EncodeDate(2020, 2, 29));
    EXPECT_TRUE(dated.Options->Csv);

    const TToolCommandLine journal =
        ParseToolCommandLine(Words("--tool journal --client 0123 --facture FA10001"));
    ASSERT_TRUE(journal.Options);
    EXPECT_EQ(journal.Options->Facture, "FA10001");
    EXPECT_EQ(journal.Options->Client, "0123");

    // The client code is the bare word after the tool's name, not the value of an option.
    const TToolCommandLine releve = ParseToolCommandLine(Words("--tool releve 0123 --pdf out/0123.pdf"));
    ASSERT_TRUE(releve.Options) << releve.Error;
    EXPECT_EQ(releve.Options->Tool, TTool::Releve);
    EXPECT_EQ(releve.Options->Code, "0123");
    EXPECT_EQ(releve.Options->Pdf, "out/0123.pdf");

    // Pdf holds what was typed after --pdf, whether a file for releve or, as here, a plain "out".
    // --ville is accepted ahead of --pays, so the rule that it needs one is applied to the line as
    // a whole.
    const TToolCommandLine releves =
        ParseToolCommandLine(Words("--tool releves --ville DOUALA --pdf out --pays CAMEROUN"));
    ASSERT_TRUE(releves.Options) << releves.Error;
    EXPECT_EQ(releves.Options->Tool, TTool::Releves);
    EXPECT_EQ(releves.Options->Pdf, "out");
    EXPECT_EQ(releves.Options->Pays, "CAMEROUN");
    EXPECT_EQ(releves.Options->Ville, "DOUALA");

    const TToolCommandLine relances = ParseToolCommandLine(Words("--tool relances --csv --au 01/06/2021"));
    ASSERT_TRUE(relances.Options) << relances.Error;
    EXPECT_EQ(relances.Options->Tool, TTool::Relances);
    EXPECT_EQ(relances.Options->AsAt, EncodeDate(2021, 6, 1));
    EXPECT_TRUE(relances.Options->Csv);
    // --preparer takes a value, while --envoyer is a plain switch. Either one replaces the list,
    // and the two exclude each other.
    const TToolCommandLine prepared = ParseToolCommandLine(Words("--tool relances --preparer out"));
    ASSERT_TRUE(prepared.Options) << prepared.Error;
    EXPECT_EQ(prepared.Options->Preparer, "out");
    EXPECT_FALSE(prepared.Options->Envoyer);
    const TToolCommandLine sent = ParseToolCommandLine(Words("--tool relances --envoyer"));
    ASSERT_TRUE(sent.Options) << sent.Error;
    EXPECT_TRUE(sent.Options->Envoyer);
    const TToolCommandLine dettes = ParseToolCommandLine(Words("--tool dettes --csv"));
    ASSERT_TRUE(dettes.Options) << dettes.Error;
    EXPECT_EQ(dettes.Options->Tool, TTool::Dettes);
}

TEST(ToolOptionsTest, AWrongCommandLineSaysWhatIsWrong) {
    // The arguments are written as lists because Words cannot give an empty last argument, which
    // the "valeur vide" cases need. An empty error marks a line that does not have the form
    // "--tool name" at all; the others name the fault. Each tool has its own options: --csv is
    // taken by balance-agee and refused by journal. Dates need two-digit days and months, so
    // 1/2/2021 is refused. In "releve --pdf r.pdf" the word --pdf is not taken for the client
    // code, and the missing code is what gets reported.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--tool"}, ""},
        {{"--headless", "verif-bases"}, ""},
        {{"--tool", "verif"}, "outil inconnu : verif"},
        {{"--tool", "verif-bases", "encore"}, "option inconnue pour verif-bases : encore"},
        {{"--tool", "balance-agee", "--de", "01/2019"}, "option inconnue pour balance-agee : --de"},
        {{"--tool", "journal", "--csv"}, "option inconnue pour journal : --csv"},
        {{"--tool", "balance-agee", "--csv", "--csv"}, "option en double : --csv"},
        {{"--tool", "balance-agee", "--au"}, "valeur manquante apres --au"},
        {{"--tool", "balance-agee", "--au", "31/02/2021"},
         "date illisible pour --au : 31/02/2021 (jj/mm/aaaa attendu)"},
        {{"--tool", "balance-agee", "--au", "1/2/2021"},
         "date illisible pour --au : 1/2/2021 (jj/mm/aaaa attendu)"},
        {{"--tool", "historique-situations", "--de", "13/2019", "--a", "12/2020"},
         "mois illisible pour --de : 13/2019 (mm/aaaa attendu)"},
        {{"--tool", "historique-situations", "--de", "01/2019", "--a", "2020"},
         "mois illisible pour --a : 2020 (mm/aaaa attendu)"},
        {{"--tool", "historique-situations", "--de", "01/2019"}, "--de et --a vont ensemble"},
        {{"--tool", "historique-situations", "--de", "02/2019", "--a", "01/2019"},
         "le mois de --a precede celui de --de"},
        {{"--tool", "historique-situations", "--chart", "h.jpg"},
         "extension inconnue pour --chart : h.jpg (png ou svg attendu)"},
        {{"--tool", "journal", "--facture", ""}, "valeur vide pour --facture"},
        {{"--tool", "releve"}, "code client manquant apres releve"},
        {{"--tool", "releve", "--pdf", "r.pdf"}, "code client manquant apres releve"},
        {{"--tool", "releve", "0123"}, "--pdf manquant pour releve"},
        {{"--tool", "releve", "0123", "0124", "--pdf", "r.pdf"}, "option inconnue pour releve : 0124"},
        {{"--tool", "releve", "0123", "--pdf", "r.pdf", "--pays", "SENEGAL"},
         "option inconnue pour releve : --pays"},
        {{"--tool", "releves", "--pays", "SENEGAL"}, "--pdf manquant pour releves"},
        {{"--tool", "releves", "--pdf"}, "valeur manquante apres --pdf"},
        {{"--tool", "releves", "--pdf", ""}, "valeur vide pour --pdf"},
        {{"--tool", "releves", "--ville", "DOUALA", "--pdf", "out"}, "--ville va avec --pays"},
        {{"--tool", "balance-agee", "--pdf", "out"}, "option inconnue pour balance-agee : --pdf"},
        {{"--tool", "relances", "--preparer", "out", "--envoyer"},
         "relances : --csv, --preparer et --envoyer s'excluent"},
        {{"--tool", "relances", "--envoyer", "--au", "01/06/2021"},
         "relances : --au ne va qu'avec la liste ; les messages sont ceux d'aujourd'hui"},
        {{"--tool", "relances", "--preparer", ""}, "valeur vide pour --preparer"},
        {{"--tool", "dettes", "--au", "01/06/2021"}, "option inconnue pour dettes : --au"},
    };
    for (const auto& c : cases) {
        const TToolCommandLine parsed = ParseToolCommandLine(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Both are checked: a refused line must carry no options, so that a tool cannot run on
        // half-read ones.
        EXPECT_FALSE(parsed.Options);
        EXPECT_EQ(parsed.Error, c.error);
    }
}

// Only what follows the last dot of the file's own name counts, whatever its case: "out.svg/h" has
// its dot in the folder and "h.png.txt" ends in txt, so neither has a format. ".png" does count,
// although std::filesystem would see a name without extension there.
TEST(ToolOptionsTest, TheChartFormatIsTheFileNamesExtension) {
    const struct {
        const char* name;
        std::optional<EChartFormat> format;
    } cases[] = {
        {"h.png", EChartFormat::Png}, {"dir/h.Svg", EChartFormat::Svg},
        {".png", EChartFormat::Png},  {"h.jpg", std::nullopt},
        {"h", std::nullopt},          {"out.svg/h", std::nullopt},
        {"h.png.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChartFormatOf(c.name), c.format) << c.name;
    }
}
