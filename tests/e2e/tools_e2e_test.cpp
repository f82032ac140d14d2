/*
 * Runs the server executable's `--tool` commands as child processes and compares their exit code,
 * standard output, standard error and the files they leave with literal expectations. A test
 * either calls PrepareFolder, which lays out the working folder with no program running, or
 * StartPrograms, which also has the server running beside the tool; the latter tests stop the
 * server with StopServerAndExpectCleanExit, before a tool that needs the ledger free or at the
 * end. Paths such as Data/Paiements.xml are relative, so the tests, the tools and the server share
 * one working folder. The expected exit codes are 0 for success, 1 for a run that failed or was
 * refused, and 2 for a wrong command line.
 */
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/server_e2e_fixture.h"
#include "lformat_unit.h"
#include "support/csv_reader.h"
#include "support/ledger_builder.h"
#include "support/pdf_reader.h"

namespace {

// Client 0001 owes the rest of FA10001 (1250.40 less 500); FA24001 has lost its code element.
std::string Ledger() {
    // The amounts that later tests expect come from here: 1250.40 less the 500 paid on 20/04/2019
    // leaves 750.40. Changing a date or an amount shifts the monthly history, the debts by age,
    // the aged balance and the statements together.
    std::string xml = LedgerXml({{"0001",
                                  {{"FA10001",
                                    "partiel",
                                    "05/03/2019",
                                    "1250.40",
                                    {{"1", "20/04/2019", "500"}},
                                    "PHARMACIE DU CENTRE"},
                                   {"FA24001", "due", "10/01/2019", "90", {}, "PHARMACIE DU CENTRE"}}}});
    // The text must match the line LedgerXml writes, its ten spaces of indent and its line end
    // included, so that the whole line goes and no blank one stays. The number remains in the code
    // attribute of the facture tag, which is how the check and the purge can still name the
    // invoice.
    const std::string lost = "          <code>FA24001</code>\n";
    // If the text is not found, find gives npos and erase throws std::out_of_range, so a change in
    // LedgerXml's layout fails the tests instead of quietly leaving the ledger whole.
    return xml.erase(xml.find(lost), lost.size());
}

// One client in the column order of the heading, with its last field, Email, left empty. The code
// 0001 is what ties this line to the client of Ledger().
const std::string ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                               "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;+237 1;+237 2;\n";

// The width and height a PNG file's header gives.
std::pair<uint32_t, uint32_t> PngSize(const std::string& Png) {
    // Reads four bytes, most significant first, as PNG stores its integers: 00 00 03 E8 gives 3 *
    // 256 + 232 = 1000. A text that ends early stops the loop, so the result is then built from
    // fewer bytes rather than read past the end.
    const auto number = [&Png](size_t At) {
        uint32_t value = 0;
        for (size_t i = At; i < At + 4 && i < Png.size(); ++i) {
            // Without the cast a byte such as E8 would be negative where char is signed, and its
            // sign bits would overwrite the bytes already gathered.
            value = value << 8 | static_cast<unsigned char>(Png[i]);
        }
        return value;
    };
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 are these letters; then come the
    // 4-byte length and 4-byte type of the header chunk, which puts the width at byte 16 and the
    // height at byte 20. On an empty text substr throws, which also fails the test.
    EXPECT_EQ(Png.substr(1, 3), "PNG");
    return {number(16), number(20)};
}

// The headings of the consistency check, with the lines found under some of them.
std::vector<std::string>
CheckOutput(const std::vector<std::pair<std::string, std::vector<std::string>>>& Sections) {
    // Sections are printed in the order given, and one without findings still gives its heading:
    // {"Doubles espaces", {}} adds three lines, a rule of 37 dashes, the title and the same rule
    // again.
    std::vector<std::string> lines = {"ANALYSE BASE PAIEMENTS.XML"};
    for (const auto& [title, findings] : Sections) {
        // The first section is the exception: its title follows the opening line directly and has
        // no rule above or below it.
        if (title != "Analyse physique du fichier") {
            lines.push_back(std::string(37, '-'));
        }
        lines.push_back(title);
        if (title != "Analyse physique du fichier") {
            lines.push_back(std::string(37, '-'));
        }
        lines.insert(lines.end(), findings.begin(), findings.end());
    }
    return lines;
}

class ToolsE2ETest : public TServerE2EFixture {
protected:
    // The server's working folder without any program running in it; the clients server of the
    // settings is a port where nothing answers.
    void PrepareFolder(const std::string& LedgerText = Ledger()) {
        // The copy has to come before the ledger is written: with its default options it refuses
        // to replace an existing file. Those options also leave out subfolders, so a test that
        // needs Data/Sauvegardes creates it itself.
        std::filesystem::copy(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "Data", "Data");
        WriteWholeFile("Data/Paiements.xml", LedgerText);
        // The ports are picked free at run time so that test runs do not collide; expected
        // messages therefore stop before the port number.
        WriteSettings(FreeUdpPort(), FreeUdpPort());
    }
};

} // namespace

TEST_F(ToolsE2ETest, TheReadingToolsPrintExactlyTheirLines) {
    PrepareFolder();
    const TToolRun check = RunTool({"--tool", "verif-bases"});
    // Findings are no failure: the check exits with 0 although the ledger given to it has an
    // invoice without its code.
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(Lines(check.Out),
              CheckOutput({{"Analyse physique du fichier",
                            {"Pas de Champ code ligne 21         <facture code=\"FA24001\">"}},
                           {"Verification de la consistance des tag clients", {}},
                           {"Existence d'au moins une facture suivie", {}},
                           {"chaque facture doit avoir un tag et un champ code", {}},
                           {"Format du numero de facture", {}},
                           {"Existence et valeur du status comptable", {}},
                           {"Existence et valeur des dates", {}},
                           {"Doubles espaces", {}},
                           {"Trailing Spaces", {}},
                           {"Caracteres hors norme", {}},
                           {"montants ttc", {"Mauvais format de montant : 1250.40"}},
                           {"consistence tag/code des paiements", {}},
                           {"Dates des paiements", {}},
                           {"Montants des paiements", {}},
                           {"Consistence Total des paiements - montant facture", {}},
                           {"Consistence nb champs Factures et nombre code facture",
                            {"Possibilité de Presence de factures orphelines pour client 0001"}}}));

    const TToolRun history = RunTool({"--tool", "historique-situations"});
    EXPECT_EQ(history.ExitCode, 0) << history.Err;
    // Without options the history covers January 2015 to December 2019, 60 lines in all. The month
    // is tested only once the year is 2019. Were FA24001 counted, its 90 would show from January
    // 2019. The totals carry no cents here: 1250.40 appears as 1 250,00 and the remaining 750.40
    // as 750,00.
    std::vector<std::string> expected;
    for (int year = 2015; year <= 2019; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // 1250 from March 2019 and 500 paid in April 2019; FA24001, without its code, is not seen.
            const char* total = year < 2019 || month < 3 ? "0,00" : month == 3 ? "1 250,00" : "750,00";
            expected.push_back(std::to_string(year) + " " + std::to_string(month) + " " + total);
        }
    }
    EXPECT_EQ(Lines(history.Out), expected);
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), Ledger()); // read, never written
}

TEST_F(ToolsE2ETest, ThePurgeDeletesAndSavesWhenNoServerHoldsTheLedger) {
    PrepareFolder();
    const TToolRun purge = RunTool({"--tool", "purge-sans-code"});
    EXPECT_EQ(purge.ExitCode, 0) << purge.Err;
    // Standard output holds only the two headings between their rules, even though an invoice is
    // deleted; what was deleted is found in the journal, checked below.
    EXPECT_EQ(Lines(purge.Out),
              (std::vector<std::string>{std::string(23, '-'), "Suppression des factures sans code",
                                        std::string(23, '-'), std::string(23, '-'),
                                        "Suppression des clients sans code", std::string(23, '-')}));
    const std::string saved = ReadWholeFile("Data/Paiements.xml");
    // The bare number is searched for, not the code element, which Ledger() has already removed:
    // only the disappearance of the facture tag with its attribute satisfies this.
    EXPECT_EQ(saved.find("FA24001"), std::string::npos);
    EXPECT_NE(saved.find("<code>FA10001</code>"), std::string::npos);
    const std::string journal = ReadWholeFile("Data/journal.txt");
    // The text starts with a space because the date and time come before it on the journal line.
    // The entry names both the invoice and its client, so that a deletion can be traced
    // afterwards.
    EXPECT_NE(journal.find(" outil purge-sans-code facture=\"FA24001\" client=\"0001\""), std::string::npos)
        << journal;
}

TEST_F(ToolsE2ETest, BesideARunningServerThePurgeTheRestoreAndASecondServerAreRefusedAndTheDebtsAreRead) {
    StartPrograms(Ledger(), ClientFile);
    // Read once the server is up, so that the later comparisons show what the refused programs did
    // to the file and not what the start may have done.
    const std::string before = ReadWholeFile("Data/Paiements.xml");

    // Both tools write the ledger, so they must not run while a server holds it. Each has to fail
    // before printing anything and leave the file byte for byte as it was.
    for (const QStringList& args : {QStringList{"--tool", "purge-sans-code"},
                                    QStringList{"--tool", "restaurer", "--au", "01/01/2100 00:00:00"}}) {
        const TToolRun refused = RunTool(args);
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_EQ(refused.Out, "");
        EXPECT_NE(refused.Err.find("deja utilise par un autre serveur"), std::string::npos) << refused.Err;
        EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), before);
    }
    // The backups are read beside it: the one of its start.
    const TToolRun backups = RunTool({"--tool", "sauvegardes"});
    EXPECT_EQ(backups.ExitCode, 0) << backups.Err;
    EXPECT_EQ(Lines(backups.Out).size(), 2U) << backups.Out;

    // A second server started in the same folder has to end by itself with 1 and the same message
    // as the tools, and leave the ledger to the first.
    QProcess second;
    Start(second, KESTRUNE_SERVER_PATH, {"--headless"});
    EXPECT_EQ(ExitCodeOf(second), 1);
    EXPECT_NE(Text(second.readAllStandardError()).find("deja utilise par un autre serveur"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), before);

    // The debts are read from the ledger beside the server, with the base from the clients server.
    const TToolRun debts = RunTool({"--tool", "dettes-anciennete"});
    EXPECT_EQ(debts.ExitCode, 0) << debts.Err;
    // Only FA10001 is listed, with 1250.40 - 500 = 750.40; FA24001 has no code element and is
    // passed over. The probe that follows shows that the server is still answering after a tool
    // has read its ledger.
    EXPECT_EQ(Lines(debts.Out), (std::vector<std::string>{"0001 FA10001 05/03/2019 750,40"}));
    EXPECT_TRUE(AnswersProbe(fComptaPort));
    StopServerAndExpectCleanExit();
}

// The server backs up the ledger it read; once it has stopped, the ledger comes back as it stood
// between two changes, and then as that backup holds it.
TEST_F(ToolsE2ETest, TheLedgerComesBackAsItStoodBetweenTwoChangesOrAsABackupHoldsIt) {
    StartPrograms(Ledger(), ClientFile);
    // An empty answer means the payment was accepted. The ledger is read straight afterwards, so
    // the test relies on the change being on disk by the time the answer arrives.
    EXPECT_EQ(Request("ADDPAIEMENT", "FA10001;01/06/2021;30;ligne\n=1+1"), "");
    const std::string afterFirst = ReadWholeFile("Data/Paiements.xml");
    // The journal's last line belongs to the payment just made, and its first 19 characters are
    // the moment as dd/mm/yyyy hh:mm:ss (10 + 1 + 8). The same text is later given to --au, which
    // works to the second.
    const std::string firstStamp = Lines(ReadWholeFile("Data/journal.txt")).back().substr(0, 19);
    // The next change in a later second, so that a moment lies between the two.
    while (MillisecondsToStr(MillisecondsOf(Now())).substr(0, 19) == firstStamp) {
        QThread::msleep(20);
    }
    EXPECT_EQ(Request("ADDPAIEMENT", "FA10001;01/06/2021;50;"), "");
    // The server must be gone before the restore, which is refused while the ledger is in use.
    StopServerAndExpectCleanExit();

    const TToolRun moment = RunTool({"--tool", "restaurer", "--au", QString::fromStdString(firstStamp)});
    EXPECT_EQ(moment.ExitCode, 0) << moment.Err;
    const std::vector<std::string> lines = Lines(moment.Out);
    // An assertion and not an expectation, because both lines are indexed next. Two lines mean one
    // backup and one change replayed on it: the payment of 30, stamped at the requested second, is
    // included, and the payment of 50, stamped later, is not.
    ASSERT_EQ(lines.size(), 2U) << moment.Out;
    EXPECT_TRUE(lines[0].starts_with("sauvegarde : Paiements-")) << lines[0];
    EXPECT_NE(lines[1].find(" ADDPAIEMENT facture=\"FA10001\""), std::string::npos) << lines[1];
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), afterFirst);

    // Cuts the backup's name out of the line to pass it back as an argument: "Paiements-" has 10
    // characters, the date and time as 20210601-120000 have 15 and ".xml" has 4, which makes 29.
    const std::string backup = lines[0].substr(std::string("sauvegarde : ").size(), 29);
    const TToolRun file = RunTool({"--tool", "restaurer", QString::fromStdString(backup)});
    EXPECT_EQ(file.ExitCode, 0) << file.Err;
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), ReadWholeFile("Data/Sauvegardes/" + backup));
    // The backup dates from the server's start, before either payment, so the 30 that the first
    // restore brought back has to be gone again.
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml").find("<montant>30</montant>"), std::string::npos);
}

// Its error goes to standard error only: ./trace.txt is the server's, which may run beside it.
TEST_F(ToolsE2ETest, WithoutItsClientBaseTheDebtsByAgeGiveUpAfterThirtySeconds) {
    PrepareFolder();
    // Written beforehand with known content so that a single line added by the tool would show in
    // the last comparison.
    WriteWholeFile("trace.txt", "trace du serveur\n");
    // The tool itself waits thirty seconds for the client base, so it is given twice the usual
    // deadline; otherwise the test could end it before it reports its own error.
    const TToolRun debts = RunTool({"--tool", "dettes-anciennete"}, 2 * ProgramDeadlineMs);
    EXPECT_EQ(debts.ExitCode, 1);
    EXPECT_EQ(debts.Out, "");
    EXPECT_NE(debts.Err.find("base clients non recue du serveur clients 127.0.0.1:"), std::string::npos)
        << debts.Err;
    EXPECT_EQ(ReadWholeFile("trace.txt"), "trace du serveur\n");
}

// A script calling a tool learns that its output is not whole: on a full disk, past the size limit
// of its files. An earlier chart stays as it was.
TEST_F(ToolsE2ETest, AToolWhoseOutputCannotBeWrittenExitsWithOneAndItsCause) {
    PrepareFolder();
    WriteWholeFile("Data/journal.txt", "01/06/2021 12:00:00 outil purge-sans-code facture=\"FA24001\"\n");
    // Writing to /dev/full fails with "no space left on device", as on a full disk. The output
    // goes to that device and not to the test, so only the exit code and standard error can be
    // checked.
    const TToolRun journal = RunTool({"--tool", "journal"}, ProgramDeadlineMs,
                                     [](QProcess& Tool) { Tool.setStandardOutputFile("/dev/full"); });
    EXPECT_EQ(journal.ExitCode, 1);
    EXPECT_NE(journal.Err.find("ecriture incomplete sur la sortie standard : No space left on device"),
              std::string::npos)
        << journal.Err;

    WriteWholeFile("h.svg", "earlier chart");
    const TToolRun chart = RunTool({"--tool", "historique-situations", "--chart", "h.svg"}, ProgramDeadlineMs,
                                   [](QProcess& Tool) {
                                       // The modifier runs in the child process before the tool's
                                       // program is loaded, so the limit of 2000 bytes per file
                                       // binds the tool alone and not the test. Writing past it
                                       // raises SIGXFSZ, which ends a process by default; an exit
                                       // code of 1 with a message therefore also shows that the
                                       // tool outlives that signal.
                                       Tool.setChildProcessModifier([] {
                                           const rlimit limit{2000, RLIM_INFINITY};
                                           setrlimit(RLIMIT_FSIZE, &limit);
                                       });
                                   });
    EXPECT_EQ(chart.ExitCode, 1);
    // The history's lines are held back too: a script sees either the whole result or nothing on
    // standard output.
    EXPECT_EQ(chart.Out, "");
    EXPECT_NE(chart.Err.find("Graphique : ecriture impossible :"), std::string::npos) << chart.Err;
    EXPECT_EQ(ReadWholeFile("h.svg"), "earlier chart");
}

TEST_F(ToolsE2ETest, TheHistoryOverOtherMonthsWithItsChart) {
    PrepareFolder();
    const TToolRun history =
        RunTool({"--tool", "historique-situations", "--de", "02/2019", "--a", "05/2019", "--chart", "h.svg"});
    EXPECT_EQ(history.ExitCode, 0) << history.Err;
    // Both bounds are included, so February to May gives four lines. May repeats April's 750,00,
    // since an unpaid remainder is carried on from month to month.
    EXPECT_EQ(Lines(history.Out),
              (std::vector<std::string>{"2019 2 0,00", "2019 3 1 250,00", "2019 4 750,00", "2019 5 750,00"}));
    EXPECT_NE(ReadWholeFile("h.svg").find("Historique des situations"), std::string::npos);
}

TEST_F(ToolsE2ETest, TheAgedBalanceAsATableAsCsvAndAsAChart) {
    StartPrograms(Ledger(), ClientFile);
    // As at 30/06/2019 FA10001 is 87 days past its due date; FA24001, without its code, is not seen.
    const TToolRun table = RunTool({"--tool", "balance-agee", "--au", "30/06/2019"});
    EXPECT_EQ(table.ExitCode, 0) << table.Err;
    // Four lines are expected; the last two literals join into one. The FCFA row converts the row
    // above it at the fixed rate of 655.957 to the euro: 750.40 * 655.957 = 492230.13, shown as
    // 492 230. The company PHARMACIE DU CENTRE is shown as CENTRE.
    EXPECT_EQ(
        Lines(table.Out),
        (std::vector<std::string>{
            "code   societe  non echu  1 a 30 j  31 a 60 j  61 a 90 j  plus de 90 j  date illisible    total",
            "0001   CENTRE       0,00      0,00       0,00     750,40          0,00            0,00   750,40",
            "       FCFA            0         0          0    492 230             0               0  492 230",
            "TOTAL               0,00      0,00       0,00     750,40          0,00            0,00   "
            "750,40"}));

    const TToolRun csv =
        RunTool({"--tool", "balance-agee", "--au", "30/06/2019", "--csv", "--chart", "b.PNG"});
    EXPECT_EQ(csv.ExitCode, 0) << csv.Err;
    // The same figures as in the table, but written differently: euro amounts drop trailing zeros
    // (750,4 and 0), while the FCFA row keeps its grouped thousands. The cells with no text, the
    // code of the FCFA row and the company of the total, stay empty so that the columns line up.
    EXPECT_EQ(Lines(csv.Out),
              (std::vector<std::string>{
                  "code;societe;non echu;1 a 30 j;31 a 60 j;61 a 90 j;plus de 90 j;date illisible;total",
                  "0001;CENTRE;0;0;0;750,4;0;0;750,4", ";FCFA;0;0;0;492 230;0;0;492 230",
                  "TOTAL;;0;0;0;750,4;0;0;750,4"}));
    // The upper-case extension is deliberate: it has to select the PNG format just as the
    // lower-case one does.
    EXPECT_EQ(PngSize(ReadWholeFile("b.PNG")), (std::pair<uint32_t, uint32_t>{1000, 600}));

    // As at today, years later: over 90 days.
    const TToolRun today = RunTool({"--tool", "balance-agee", "--csv"});
    // Without --au the balance is taken at the current date, so the amount moves from the fourth
    // age column to the fifth. If there is no second line, at() throws and the test fails.
    EXPECT_EQ(Lines(today.Out).at(1), "0001;CENTRE;0;0;0;0;750,4;0;750,4") << today.Err;
    StopServerAndExpectCleanExit();
}

TEST_F(ToolsE2ETest, TheJournalListsTheLinesAboutAnInvoiceWithoutReadingTheLedger) {
    // The ledger is cut-off XML on purpose. Other tools fail on this same text, so the journal's
    // success shows that it does not depend on the ledger.
    PrepareFolder("<ledger><clients>");
    const std::string payment = "01/06/2021 10:00:00 192.168.1.20:4321 ADDPAIEMENT facture=\"FA10001\" "
                                "client=\"0001\" message=\"FA10001;01/06/2021;30;\" avant=\"a\" apres=\"b\"";
    const std::string note =
        "01/06/2021 10:05:00 192.168.1.20:4321 SETNOTECLIENT facture=\"\" client=\"0001\" "
        "message=\"0001;x\" avant=\"sans note\" apres=\"note x\"";
    // The older entry is put in journal.1.txt and the newer in journal.txt: the client's listing
    // has to join both files, oldest first. The note has an empty invoice field, so it answers to
    // the client filter but not to the invoice filter.
    WriteWholeFile("Data/journal.1.txt", payment + "\n");
    WriteWholeFile("Data/journal.txt", note + "\n");
    const TToolRun invoice = RunTool({"--tool", "journal", "--facture", "FA10001"});
    EXPECT_EQ(invoice.ExitCode, 0) << invoice.Err;
    EXPECT_EQ(Lines(invoice.Out), std::vector<std::string>{payment});
    const TToolRun client = RunTool({"--tool", "journal", "--client", "0001"});
    EXPECT_EQ(Lines(client.Out), (std::vector<std::string>{payment, note}));
}

TEST_F(ToolsE2ETest, WrongUsesAndAnUnreadableLedger) {
    PrepareFolder("<ledger><clients>");
    // Exit code 2 goes with an error followed by the usage text, and 1 with a ledger that cannot
    // be read. Because the ledger is unreadable in every case, a code of 2 also shows that the
    // arguments are checked before it is opened: the date 31/02/2021 and the extension jpg are
    // reported, not the broken XML.
    const struct {
        QStringList args;
        int exitCode;
        const char* err;
    } cases[] = {
        {{"--tool"}, 2, "usage : kestrune_server --tool NOM"},
        {{"--tool", "verif"}, 2, "outil inconnu : verif\nusage : kestrune_server --tool NOM"},
        {{"--tool", "verif-bases", "encore"},
         2,
         "option inconnue pour verif-bases : encore\nusage : kestrune_server --tool NOM"},
        {{"--tool", "balance-agee", "--au", "31/02/2021"},
         2,
         "date illisible pour --au : 31/02/2021 (jj/mm/aaaa attendu)\nusage : kestrune_server --tool NOM"},
        {{"--tool", "historique-situations", "--de", "01/2019", "--a", "12/2019", "--chart", "h.jpg"},
         2,
         "extension inconnue pour --chart : h.jpg (png ou svg attendu)\nusage : kestrune_server --tool NOM"},
        {{"--tool", "verif-bases"}, 1, "TXMLDBManager.Create: ./Data/Paiements.xml"},
        {{"--tool", "purge-sans-code"}, 1, "TXMLDBManager.Create: ./Data/Paiements.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TToolRun run = RunTool(c.args);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.err), std::string::npos) << run.Err;
    }
    // Holds for the purge as well, which normally saves: when loading fails, nothing is written
    // back.
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), "<ledger><clients>");
}

// Outside the working folder there is no ./Data: the tool says where to run it, and writes nothing.
TEST_F(ToolsE2ETest, AToolRunOutsideTheWorkingFolderSaysWhereToRunIt) {
    // PrepareFolder is not called, so the folder starts empty. Tools that read and one that writes
    // are both tried, and the check that the folder is still empty catches a Data folder, a
    // journal or a trace created on the way.
    for (const QStringList& args : {QStringList{"--tool", "sauvegardes"}, QStringList{"--tool", "journal"},
                                    QStringList{"--tool", "restaurer", "Paiements-20210601-120000.xml"},
                                    QStringList{"--tool", "verif-bases"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TToolRun run = RunTool(args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(
            run.Err.find("kestrune_server --tool " + args[1].toStdString() + " : pas de dossier ./Data ici"),
            std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find("lancer depuis le dossier de travail (/var/lib/kestrune pour le service)"),
                  std::string::npos)
            << run.Err;
        EXPECT_TRUE(std::filesystem::is_empty(fDir.Path()));
    }
}

// Run by root in a folder that belongs to another user (the service's), a restore goes on as that
// user and says so: the ledger and the backups it writes stay that user's, and the service can
// read them.
TEST_F(ToolsE2ETest, ARestoreRunByRootInAnotherUsersFolderRunsAsThatUser) {
    // Only root can give files to another user, so without that right the situation cannot be set
    // up and the test is skipped, not failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    PrepareFolder();
    // A backup is placed by hand because no server has run in this folder to make one.
    std::filesystem::create_directories("Data/Sauvegardes");
    WriteWholeFile("Data/Sauvegardes/Paiements-20210601-120000.xml", Ledger());
    constexpr uid_t Owner = 4321;
    // lchown changes a symbolic link itself and not its target, so nothing outside the folder
    // changes hands. The iterator yields what lies below the folder but not the folder itself,
    // which gets its owner separately; the tool, once it is that user, must be able to create
    // files there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fDir.Path())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), Owner, Owner), 0) << entry.path();
    }
    ASSERT_EQ(::chown(fDir.Path().c_str(), Owner, Owner), 0);
    // The leak check of the tests' build stops the world through ptrace, which the system refuses a
    // process that changed its user.
    const TToolRun run = RunTool({"--tool", "restaurer", "Paiements-20210601-120000.xml"}, ProgramDeadlineMs,
                                 [](QProcess& Tool) {
                                     // setProcessEnvironment replaces the whole environment, so
                                     // the option is added to a copy of the one already set for
                                     // the tool and the rest is kept.
                                     QProcessEnvironment environment = Tool.processEnvironment();
                                     environment.insert("ASAN_OPTIONS", "detect_leaks=0");
                                     Tool.setProcessEnvironment(environment);
                                 });
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("lance par root, continue sous l'utilisateur 4321, proprietaire de ./Data"),
              std::string::npos)
        << run.Err;
    // Walks everything under Data after the run: any file written while the tool was still root
    // would show user 0 here. lstat looks at each entry itself, without following links.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("Data")) {
        struct stat written {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &written), 0);
        EXPECT_EQ(written.st_uid, Owner) << entry.path();
    }
    // One backup was put there beforehand, so the restore has to leave two more files beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data/Sauvegardes"),
                            std::filesystem::directory_iterator()),
              3);
}

// Companies from the client base reach the aged receivables as text: never a formula in the CSV,
// never a line or an escape sequence of their own in the table; the base's bytes that are not UTF-8
// are replaced at intake, with a warning naming the client.
TEST_F(ToolsE2ETest, TheAgedBalanceShowsTheClientBaseCompaniesAsText) {
    // The ledger gives these clients the companies X and Y, while the expected cells hold the
    // names of the client base: the base's description is the one shown.
    const std::string ledger = LedgerXml({{"0001", {{"FA10001", "due", "05/03/2019", "100", {}, "X"}}},
                                          {"0002", {{"FA10002", "due", "05/03/2019", "50", {}, "Y"}}}});
    StartPrograms(ledger, "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                          "0001;=1+1 <b>X</b>;;DOUALA;CAMEROUN;;;\n"
                          "0002;\x1b[31mROUGE\\nFAUX \xFF;;PARIS;FRANCE;;;\n");
    const TToolRun csv = RunTool({"--tool", "balance-agee", "--au", "30/06/2019", "--csv"});
    EXPECT_EQ(csv.ExitCode, 0) << csv.Err;
    const std::vector<std::vector<std::string>> records = ReadCsv(Lines(csv.Out));
    ASSERT_EQ(records.size(), 5u) << csv.Out; // header, 0001 and its FCFA row, 0002, totals
    // A spreadsheet would take a cell that starts with an equals sign as a formula; the apostrophe
    // put in front makes it text. The markup is left as it is.
    EXPECT_EQ(records[1][1], "'=1+1 <b>X</b>");
    // The client file's \n is a line break, sent as CR LF.
    EXPECT_EQ(records[3][1], "\xEF\xBF\xBD[31mROUGE\\r\\nFAUX \xEF\xBF\xBD");
    EXPECT_NE(csv.Err.find("client 0002 : texte non UTF-8 ou caractere interdit remplace"), std::string::npos)
        << csv.Err;

    const TToolRun table = RunTool({"--tool", "balance-agee", "--au", "30/06/2019"});
    EXPECT_EQ(table.ExitCode, 0) << table.Err;
    // The same five rows as in the CSV: a line break inside a company must not add a row to the
    // table.
    EXPECT_EQ(Lines(table.Out).size(), 5u) << table.Out;
    EXPECT_EQ(table.Out.find('\x1b'), std::string::npos);
    StopServerAndExpectCleanExit();
}

// Beside a running server and without a display: one client's statement, then a country's indebted
// clients' with the country's own, as the clients server's base describes them. A company from the
// base is printed as the text it is.
TEST_F(ToolsE2ETest, StatementsAsPdfBesideARunningServer) {
    // Client 0003 has paid its 70 in full and is there to be left out of the statements by
    // country, while 0001 and 0002 still owe 1250.40 and 50.
    const std::string ledger =
        LedgerXml({{"0001", {{"FA10001", "due", "05/03/2019", "1250.40"}}},
                   {"0002", {{"FA10002", "due", "05/03/2019", "50"}}},
                   {"0003", {{"FA10003", "paye", "05/03/2019", "70", {{"1", "06/03/2019", "70"}}}}}});
    StartPrograms(ledger, "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                          "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;;;\n"
                          "0002;<b>X</b> =1+1 \x1b[31mROUGE;BP 7;DOUALA;CAMEROUN;;;\n"
                          "0003;PHARMACIE DU PORT;BP 12;DOUALA;CAMEROUN;;;\n");
    const std::string today = DateToStr(Now());

    const TToolRun one = RunTool({"--tool", "releve", "0001", "--pdf", "releve.pdf"});
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    EXPECT_EQ(one.Out, "");
    // The whole text of the page is compared, so any extra or missing line fails. The FCFA total
    // is 1250.40 * 655.957 = 820208.63, rounded to 820 209, and the amount in words spells out the
    // euros but gives the cents in figures.
    EXPECT_EQ(PdfLines(PdfText("releve.pdf")),
              (std::vector<std::string>{
                  "RELEVE DE FACTURES", "DATE : " + today, "A L'ATTENTION DE :", "PHARMACIE DU CENTRE",
                  "BP 1205 AKWA", "DOUALA (CAMEROUN)", "DE LA PART DE : SERVICE COMPTABILITE",
                  "OBJET : RELEVE DES FACTURES DUES", "Facture FA10001 du 05/03/2019 1 250,40 euros",
                  "TOTAL DU : 1 250,40 euros soit 820 209 FCFA",
                  "RELEVE ARRETE A LA SOMME DE MILLE DEUX CENT CINQUANTE EUROS 40.",
                  "EN VOTRE AIMABLE REGLEMENT.", "page 1/1"}));
    const std::string info = PdfInfo("releve.pdf");
    EXPECT_NE(info.find("Title:           RELEVE DES FACTURES DUES AU " + today +
                        " - PHARMACIE DU CENTRE (0001)\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

    const TToolRun all =
        RunTool({"--tool", "releves", "--pays", "CAMEROUN", "--ville", "DOUALA", "--pdf", "out"});
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
    EXPECT_EQ(all.Out, "3 releves ecrits : 2 clients, 1 pays\n");
    // A directory is listed in no set order, so the names are gathered in a sorted set. There is
    // no 0003.pdf, since that client owes nothing; the third file is the statement for the country
    // and city chosen.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("out")) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"0001.pdf", "0002.pdf", "CAMEROUN-DOUALA.pdf"}));
    const std::vector<std::string> hostile = PdfLines(PdfText("out/0002.pdf"));
    // If the company were laid out as rich text, the b tags would vanish from the extracted text;
    // finding them shows that it was printed literally. The escape byte has become U+FFFD here
    // too.
    EXPECT_NE(std::find(hostile.begin(), hostile.end(), "<b>X</b> =1+1 \xEF\xBF\xBD[31mROUGE"), hostile.end())
        << PdfText("out/0002.pdf");
    const std::string country = PdfText("out/CAMEROUN-DOUALA.pdf");
    EXPECT_NE(country.find("FACTURES CAMEROUN-DOUALA DUES AU " + today), std::string::npos) << country;
    // The sum over the two indebted clients: 1250.40 + 50 = 1300.40.
    EXPECT_NE(country.find("TOTAL AU " + today + " : 1 300,40 euros"), std::string::npos) << country;
    EXPECT_TRUE(AnswersProbe(fComptaPort));
    StopServerAndExpectCleanExit();
}

TEST_F(ToolsE2ETest, AStatementThatCannotBeWrittenIsAnErrorNamingWhy) {
    StartPrograms(Ledger(), ClientFile);
    // An ordinary file where a folder is needed: fichier/out can then not be created, whichever
    // user runs the test.
    WriteWholeFile("fichier", "");
    // Caps each file the tool writes at 2000 bytes, less than a statement takes, so that writing
    // starts normally and fails part of the way.
    const auto limited = [](QProcess& Tool) {
        Tool.setChildProcessModifier([] {
            const rlimit limit{2000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    };
    // An empty prepare leaves the tool's process as it is. The two limited cases expect a name
    // ending in .tmp in the message: the statement is written under a temporary name, so a failure
    // never leaves a partial file under the final one.
    const struct {
        QStringList args;
        const char* err;
        std::function<void(QProcess&)> prepare;
    } cases[] = {
        {{"--tool", "releve", "9999", "--pdf", "r.pdf"}, "mauvais numero client : 9999", nullptr},
        {{"--tool", "releves", "--pays", "ATLANTIDE", "--pdf", "out"}, "pays inconnu : ATLANTIDE", nullptr},
        {{"--tool", "releves", "--pdf", "fichier/out"}, "dossier impossible a creer : fichier/out", nullptr},
        {{"--tool", "releve", "0001", "--pdf", "r.pdf"},
         "PDF : ecriture impossible : ecriture de r.pdf.tmp",
         limited},
        {{"--tool", "releves", "--pdf", "out"},
         "PDF : ecriture impossible : ecriture de out/0001.pdf.tmp",
         limited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TToolRun run = RunTool(c.args, ProgramDeadlineMs, c.prepare);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.err), std::string::npos) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists("r.pdf"));
    // The folder itself may remain after the failed runs, but it must hold nothing, not even the
    // temporary file.
    EXPECT_TRUE(std::filesystem::is_empty("out"));

    // Without any font the pages would have no text: no file, and the cause.
    WriteWholeFile("sans-polices.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    // The configuration names no font folder, so fontconfig finds no font at all. Its path is made
    // absolute because fontconfig looks up a relative name in its own configuration folders.
    const TToolRun fontless =
        RunTool({"--tool", "releve", "0001", "--pdf", "r.pdf"}, ProgramDeadlineMs, [](QProcess& Tool) {
            QProcessEnvironment environment = Tool.processEnvironment();
            environment.insert(
                "FONTCONFIG_FILE",
                QString::fromStdString(std::filesystem::absolute("sans-polices.conf").string()));
            Tool.setProcessEnvironment(environment);
        });
    EXPECT_EQ(fontless.ExitCode, 1);
    EXPECT_NE(fontless.Err.find("PDF : aucune police de caracteres trouvee"), std::string::npos)
        << fontless.Err;
    EXPECT_FALSE(std::filesystem::exists("r.pdf"));
    StopServerAndExpectCleanExit();
}
