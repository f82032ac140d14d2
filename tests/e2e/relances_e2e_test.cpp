// The day's dunning run of the real program against a real mail relay on loopback (aiosmtpd), each
// message read back by a standard MIME reader (Python's email) and its statement by pdftotext.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "e2e/server_e2e_fixture.h"
#include "lformat_unit.h"

namespace {

// Ages count back from today, so the invoices are equally late whatever day the test runs.
std::string DaysAgo(int Days) {
    return DateToStr(Date() - Days);
}

// DaysOld is the age of the invoice and not its lateness: it falls due 30 days after its date, so
// 100 days old means 70 days late.
std::string Facture(const std::string& Code, const std::string& Status, int DaysOld,
                    const std::string& Montant, const std::string& Paiement = "") {
    std::string xml = "        <facture code=\"" + Code + "\">\n          <code>" + Code +
                      "</code>\n          <status_comptable>" + Status +
                      "</status_comptable>\n          <date>" + DaysAgo(DaysOld) +
                      "</date>\n          <societe>S</societe>\n          <montant_ttc>" + Montant +
                      "</montant_ttc>\n";
    // The payment's note holds a line that looks like a mail header and another that looks like a
    // formula, neither of which may surface in a message.
    if (!Paiement.empty()) {
        xml += "          <paiements>\n            <paiement index=\"1\">\n              <index>1</index>\n"
               "              <date>" +
               DaysAgo(5) + "</date>\n              <montant>" + Paiement +
               "</montant>\n              <note>Bcc: pirate@example.com\n=1+1</note>\n"
               "            </paiement>\n          </paiements>\n";
    }
    return xml + "        </facture>\n";
}

// Factures is inserted as it is, so it must already be XML made by Facture. The public note
// carries the same kind of false header as the payment's note.
std::string Client(const std::string& Code, const std::string& Factures) {
    return "    <client code=\"" + Code + "\">\n      <code>" + Code + "</code>\n      <factures>\n" +
           Factures +
           "      </factures>\n      <notes_publiques>Bcc: pirate@example.com</notes_publiques>\n    "
           "</client>\n";
}

// 0001 and 0002 are 70 days late, never reminded: level 1; 0003 was reminded at level 1 twenty days
// ago and is 40 days late: level 2; 0004 has no valid address; 0005's relay refuses it; 0006 is not
// yet late enough; 0007 paid everything.
std::string Ledger() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger>\n  <clients>\n" +
           Client("0001", Facture("FA10001", "due", 100, "1250.40")) +
           Client("0002", Facture("FA20001", "partiel", 100, "300", "100")) +
           Client("0003", Facture("FA30001", "due", 70, "80")) +
           Client("0004", Facture("FA40001", "due", 100, "10")) +
           Client("0005", Facture("FA50001", "due", 100, "20")) +
           Client("0006", Facture("FA60001", "due", 40, "30")) +
           Client("0007", Facture("FA70001", "paye", 100, "40", "40")) + "  </clients>\n</ledger>\n";
}

// A line break (written \n in the base's file), markup, "Bcc:", a formula, an escape byte and
// accents in 0002's company.
const std::string HostileCompany = "PHARMACIE\\nBcc: pirate@example.com <b>X</b> =1+1 \x1b[31m ÉTOILE";
// As the client base gives it: the line break of its file a CR LF, the escape byte U+FFFD.
const std::string HostileCompanyRead =
    "PHARMACIE\r\nBcc: pirate@example.com <b>X</b> =1+1 \xEF\xBF\xBD[31m ÉTOILE";

// Each client leads to one outcome of the run: the address of 0004 is not one, that of 0005 is
// valid but is the one the relay is told to refuse, and 0006 and 0007 must not appear although
// their addresses are good.
const std::string ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                               "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;;;centre@example.com\n"
                               "0002;" +
                               HostileCompany +
                               ";RUE 2;PARIS;FRANCE;;;etoile@example.com\n"
                               "0003;PHARMACIE DU PORT;RUE 3;DAKAR;SENEGAL;;;port@example.com\n"
                               "0004;PHARMACIE SANS ADRESSE;RUE 4;PARIS;FRANCE;;;pas une adresse\n"
                               "0005;PHARMACIE REFUSEE;RUE 5;PARIS;FRANCE;;;refuse@example.com\n"
                               "0006;PHARMACIE RECENTE;RUE 6;PARIS;FRANCE;;;recente@example.com\n"
                               "0007;PHARMACIE A JOUR;RUE 7;PARIS;FRANCE;;;ajour@example.com\n";

// Written to the password file by SetUp, then searched for in the outputs, the trace and the
// journal, where it must not appear.
const std::string Password = "s3cret-du-relais";

// A message as Python's email reads it.
struct TReadMessage {
    // A list and not a map, so the order is kept and a repeated header stays visible.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::vector<QJsonObject> Parts;
    // What the parser found malformed; empty for a well-formed message.
    std::vector<std::string> Defects;

    // Gives the first header of exactly that name, case included. An absent header reads as an
    // empty one.
    std::string Header(const std::string& Name) const {
        for (const auto& [name, value] : Headers) {
            if (name == Name) {
                return value;
            }
        }
        return "";
    }
};

// When the script fails, its output is no JSON and the message comes back empty, without defects
// either; the checks on headers and parts are what catch that.
TReadMessage ReadMail(const std::string& File) {
    QProcess reader;
    // The script is named from the source folder because the test runs in a scratch folder; File
    // is relative to that scratch folder, which the reader inherits.
    reader.start("/usr/bin/python3",
                 {QString(KESTRUNE_SOURCE_DIR) + "/tests/e2e/read_message.py", QString::fromStdString(File)});
    reader.waitForFinished(ProgramDeadlineMs);
    const QJsonObject json = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    TReadMessage message;
    // Each header arrives as a pair, name then value.
    for (const QJsonValue header : json["headers"].toArray()) {
        message.Headers.emplace_back(header[0].toString().toStdString(), header[1].toString().toStdString());
    }
    for (const QJsonValue part : json["parts"].toArray()) {
        message.Parts.push_back(part.toObject());
    }
    for (const QJsonValue defect : json["defects"].toArray()) {
        message.Defects.push_back(defect.toString().toStdString());
    }
    return message;
}

// Extension includes its dot, and the paths keep Folder in front, as in "out/0001.eml". A folder
// that does not exist gives an empty set, and the set makes comparisons independent of the order
// in which the directory is read.
std::set<std::string> FilesIn(const std::string& Folder, const std::string& Extension) {
    std::set<std::string> files;
    if (std::filesystem::exists(Folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
            if (entry.path().extension() == Extension) {
                files.insert(entry.path().string());
            }
        }
    }
    return files;
}

// The recipients the relay received, one per accepted message.
std::multiset<std::string> Recipients(const std::string& Folder) {
    // A multiset, so that a client written to twice shows up twice.
    std::multiset<std::string> recipients;
    for (const std::string& file : FilesIn(Folder, ".envelope")) {
        const std::string envelope = ReadWholeFile(file);
        // Skips the first line of the envelope and keeps the rest with its line break, which is
        // why the expected recipients end in \n.
        recipients.insert(envelope.substr(envelope.find('\n') + 1));
    }
    return recipients;
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        ++count;
    }
    return count;
}

class RelancesE2ETest : public TServerE2EFixture {
protected:
    void SetUp() override {
        // Without the recursive option only the files directly in Data are copied, not its
        // subfolders. It comes first, so that the test's own ledger, journal and password file
        // replace any copied ones.
        std::filesystem::copy(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "Data", "Data");
        WriteWholeFile("Data/Paiements.xml", Ledger());
        WriteWholeFile("clients.db", ClientFile);
        std::filesystem::create_directories("Data/RIB");
        // These 18 bytes are the size checked on the attachment later.
        WriteWholeFile("Data/RIB/SGBC.pdf", "%PDF-1.4 RIB SGBC\n");
        WriteWholeFile("Data/smtp-motdepasse", Password + "\n");
        // Readable by its owner only, because the tool refuses a password file that others can
        // read.
        chmod("Data/smtp-motdepasse", 0600);
        // The journal is where the tool finds past reminders: this line, level 1 twenty days ago,
        // is what brings 0003 to level 2.
        WriteWholeFile("Data/journal.txt", DaysAgo(20) +
                                               " 10:00:00 operateur relance facture=\"\" client=\"0003\" "
                                               "message=\"niveau=1;id=<old@example.com>;FA30001=80,00\" "
                                               "avant=\"\" apres=\"relance 1\"\n");
        fClientsPort = FreeUdpPort();
        // Only the clients server is started here: the reminders are one-off runs of the tool,
        // which need it for names and addresses.
        Start(fClientsServer, KESTRUNE_CLIENTS_SERVER_PATH,
              {"--port", QString::number(fClientsPort), "--file", "clients.db"});
        // The tool may ask for the client base as soon as it runs, so the clients server must
        // already be answering.
        ASSERT_TRUE(AnswersProbe(fClientsPort)) << Text(fClientsServer.readAllStandardError());
    }

    void TearDown() override {
        // The relay belongs to this class, so it is stopped here before the base fixture closes
        // its own programs.
        StopRelay();
        TServerE2EFixture::TearDown();
    }

    // A relay keeping what it accepts in Folder; Args for the refusals and the login.
    uint16_t StartRelay(const std::string& Folder, QStringList Args = {}) {
        // One relay at a time; the folder of the previous one stays and can still be read.
        StopRelay();
        // Prepended in reverse: the command line ends up as the script, --dir, the folder, then
        // the caller's arguments.
        Args.prepend(QString::fromStdString(Folder));
        Args.prepend("--dir");
        Args.prepend(QString(KESTRUNE_SOURCE_DIR) + "/tests/e2e/smtp_relay.py");
        fRelay.setWorkingDirectory(QString::fromStdString(fDir.Path().string()));
        fRelay.start("/usr/bin/python3", Args);
        const QDeadlineTimer deadline(ProgramDeadlineMs);
        // The relay's first line may come in pieces, so the loop waits until it is whole; all the
        // waits share one deadline.
        while (!fRelay.canReadLine() && fRelay.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        const std::string line = Text(fRelay.readLine());
        EXPECT_TRUE(line.starts_with("PORT ")) << line << Text(fRelay.readAllStandardError());
        // The relay chooses its port and announces it: "PORT 2525" gives 2525.
        return static_cast<uint16_t>(std::stoi(line.substr(5)));
    }

    void StopRelay() {
        if (fRelay.state() != QProcess::NotRunning) {
            // The end of its input is the relay's signal to finish; it is killed only if it does
            // not end in time.
            fRelay.closeWriteChannel();
            if (!fRelay.waitForFinished(ProgramDeadlineMs)) {
                fRelay.kill();
                fRelay.waitForFinished();
            }
        }
    }

    // The settings with the relay at Port; Smtp adds to section [smtp].
    void Settings(uint16_t Port, const std::string& Smtp = "Chiffrement=non\n") {
        // The text ends inside section [smtp], so the lines of Smtp fall into it. An empty Smtp
        // leaves Chiffrement out, and the default then applies. The first port is just a free one,
        // as no accounts server runs in these tests.
        WriteSettings(FreeUdpPort(), fClientsPort,
                      "[relance]\nExpediteur=compta@example.com\nRepondreA=reponses@example.com\n"
                      "TexteNiveau2=Ceci est notre deuxième relance.\nTexteNiveau3=Dernière relance.\n"
                      "Signature1=Claire Durand\n[smtp]\nServeur=127.0.0.1\nPort=" +
                          std::to_string(Port) + "\n" + Smtp);
    }

    std::string JournalRelances() {
        std::string lines;
        for (const std::string& line : Lines(ReadWholeFile("Data/journal.txt"))) {
            // The spaces around the word keep out lines that merely contain it within another.
            if (line.find(" relance ") != std::string::npos) {
                lines += line + "\n";
            }
        }
        return lines;
    }

    // Not running until StartRelay; StopRelay then has nothing to do, so tests without a relay can
    // end the same way.
    QProcess fRelay;
};

} // namespace

TEST_F(RelancesE2ETest, TheListThenThePreparedMessagesReadAsTheLetterAndTheClientsStatement) {
    // Listing and preparing send nothing, so no relay is needed at this port.
    Settings(1);
    const TToolRun list = RunTool({"--tool", "relances", "--csv"});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const std::vector<std::string> rows = Lines(list.Out);
    // The heading and clients 0001 to 0005. 0006 is only 40 - 30 = 10 days late and 0007 owes
    // nothing.
    ASSERT_EQ(rows.size(), 6U) << list.Out;
    EXPECT_EQ(rows[0], "Code;Societe;Niveau;Montant echu;Plus ancienne echeance;Derniere relance");
    // An invoice 100 days old was due 70 days ago; the last field is empty because 0001 was never
    // reminded.
    EXPECT_EQ(rows[1], "0001;PHARMACIE DU CENTRE;1;1 250,40;" + DaysAgo(70) + ";");
    EXPECT_EQ(rows[3], "0003;PHARMACIE DU PORT;2;80,00;" + DaysAgo(40) + ";" + DaysAgo(20));
    EXPECT_TRUE(rows[4].starts_with("0004;")) << rows[4];
    EXPECT_TRUE(rows[5].starts_with("0005;")) << rows[5];

    const TToolRun prepared = RunTool({"--tool", "relances", "--preparer", "out"});
    // A client without a usable address is reported but does not make the run fail.
    ASSERT_EQ(prepared.ExitCode, 0) << prepared.Err;
    EXPECT_NE(
        prepared.Err.find("pas de message pour le client 0004 : adresse e-mail refusee : pas une adresse"),
        std::string::npos)
        << prepared.Err;
    // 0005 has its file: its address is well formed, and only the relay would refuse it.
    EXPECT_EQ(FilesIn("out", ".eml"),
              (std::set<std::string>{"out/0001.eml", "out/0002.eml", "out/0003.eml", "out/0005.eml"}));
    EXPECT_EQ(JournalRelances(), ReadWholeFile("Data/journal.txt")); // preparing records nothing

    const TReadMessage centre = ReadMail("out/0001.eml");
    EXPECT_TRUE(centre.Defects.empty());
    EXPECT_EQ(centre.Header("From"), "compta@example.com");
    EXPECT_EQ(centre.Header("Reply-To"), "reponses@example.com");
    EXPECT_EQ(centre.Header("To"), "PHARMACIE DU CENTRE <centre@example.com>");
    EXPECT_EQ(centre.Header("Subject"), "Relance PHARMACIE DU CENTRE");
    EXPECT_TRUE(centre.Header("Message-ID").ends_with("@example.com>")) << centre.Header("Message-ID");
    EXPECT_FALSE(centre.Header("Date").empty());
    // The letter, the statement and the bank details, in that order.
    ASSERT_EQ(centre.Parts.size(), 3U);
    const std::string letter = centre.Parts[0]["text"].toString().toStdString();
    EXPECT_EQ(centre.Parts[0]["type"].toString(), "text/plain");
    EXPECT_NE(letter.find("Bonjour Docteur,\n"), std::string::npos) << letter;
    EXPECT_NE(letter.find("FA10001 du " + DaysAgo(100)), std::string::npos) << letter;
    EXPECT_NE(letter.find("avec le RIB ci-joint."), std::string::npos) << letter;
    // The sentence set for level 2 must not slip into a level 1 letter.
    EXPECT_EQ(letter.find("deuxième relance"), std::string::npos) << letter;
    EXPECT_EQ(centre.Parts[1]["type"].toString(), "application/pdf");
    EXPECT_EQ(centre.Parts[1]["filename"].toString(), "releve-0001.pdf");
    const std::string releve = centre.Parts[1]["text"].toString().toStdString();
    EXPECT_NE(releve.find("RELEVE DE FACTURES"), std::string::npos) << releve;
    EXPECT_NE(releve.find("PHARMACIE DU CENTRE"), std::string::npos) << releve;
    EXPECT_NE(releve.find("1 250,40 euros"), std::string::npos) << releve;
    EXPECT_EQ(centre.Parts[2]["filename"].toString(), "RIB-SGBC.pdf");
    // The whole file written by SetUp, neither shortened nor converted.
    EXPECT_EQ(centre.Parts[2]["bytes"].toInt(), 18);

    // The company's line break, "Bcc:" and markup stay in the subject's and the name's text.
    const TReadMessage etoile = ReadMail("out/0002.eml");
    EXPECT_TRUE(etoile.Defects.empty());
    std::set<std::string> names;
    for (const auto& [name, value] : etoile.Headers) {
        names.insert(name);
    }
    // The full list of header names, so that a header born from the company's line break would
    // show up as an extra one.
    EXPECT_EQ(names, (std::set<std::string>{"From", "To", "Reply-To", "Subject", "Date", "Message-ID",
                                            "MIME-Version", "Content-Type"}));
    EXPECT_EQ(etoile.Header("Subject"), "Relance " + HostileCompanyRead);
    EXPECT_NE(etoile.Header("To").find("<etoile@example.com>"), std::string::npos) << etoile.Header("To");
    ASSERT_EQ(etoile.Parts.size(), 2U); // France: no bank
    EXPECT_NE(etoile.Parts[1]["text"].toString().toStdString().find("ÉTOILE"), std::string::npos);
    // Read as raw bytes this time, since the reader above decodes the text. The word searched for
    // is in the company, in the payment's note and in the public note, so its absence covers all
    // three.
    const std::string raw = ReadWholeFile("out/0002.eml");
    EXPECT_EQ(raw.find("\nBcc:"), std::string::npos);
    EXPECT_EQ(raw.find("pirate"), std::string::npos); // encoded, never as it is

    const TReadMessage port = ReadMail("out/0003.eml");
    EXPECT_EQ(port.Header("Subject"), "Deuxième relance PHARMACIE DU PORT");
    // The line breaks around it check that the level's sentence starts a paragraph of its own.
    EXPECT_NE(port.Parts[0]["text"].toString().toStdString().find("\n\nCeci est notre deuxième relance.\n"),
              std::string::npos);
}

TEST_F(RelancesE2ETest, SentOnceEachWhatTheRelayRefusedIsToldAndLeftForTheNextRun) {
    // The relay and the tool read the same password file, so the login succeeds only if the tool
    // sends what the file holds.
    const uint16_t port = StartRelay("relay", {"--refuse", "refuse@example.com", "--user", "compta",
                                               "--password-file", "Data/smtp-motdepasse"});
    Settings(port, "Chiffrement=non\nUtilisateur=compta\nFichierMotDePasse=Data/smtp-motdepasse\n");
    // Twice the usual time, as one run prepares and sends several messages.
    const TToolRun sent = RunTool({"--tool", "relances", "--envoyer"}, ProgramDeadlineMs * 2);
    // One refusal is enough for code 1, yet the other three messages still leave: a refused client
    // does not stop the run.
    EXPECT_EQ(sent.ExitCode, 1) << sent.Err;
    EXPECT_NE(
        sent.Err.find("refuse@example.com : 550 5.1.1 <refuse@example.com>: boite aux lettres inconnue"),
        std::string::npos)
        << sent.Err;
    EXPECT_EQ(Recipients("relay"), (std::multiset<std::string>{"centre@example.com\n", "etoile@example.com\n",
                                                               "port@example.com\n"}));
    EXPECT_NE(sent.Out.find("0003 niveau 2 envoye a port@example.com\n"), std::string::npos) << sent.Out;
    EXPECT_NE(sent.Out.find("3 relances envoyees, 1 refusees\n"), std::string::npos) << sent.Out;
    const std::string journal = JournalRelances();
    EXPECT_EQ(Count(journal, " operateur relance "), 4U) << journal; // the old one and three new
    EXPECT_NE(journal.find("client=\"0003\" message=\"niveau=2;id=<relance."), std::string::npos) << journal;
    EXPECT_NE(journal.find(";FA10001=1 250,40\" avant=\"\" apres=\"relance 1\""), std::string::npos)
        << journal;
    // The refused client leaves no line in the journal, and that is why the next run takes it
    // again.
    EXPECT_EQ(journal.find("client=\"0005\""), std::string::npos);
    for (const std::string& file : {std::string("trace.txt"), std::string("Data/journal.txt")}) {
        // The trace file may not exist, in which case there is nothing to search.
        if (std::filesystem::exists(file)) {
            EXPECT_EQ(ReadWholeFile(file).find(Password), std::string::npos) << file;
        }
    }
    EXPECT_EQ(sent.Out.find(Password), std::string::npos);
    EXPECT_EQ(sent.Err.find(Password), std::string::npos);
    // What went out is what the relay kept: the message reads as the letter at its level.
    for (const std::string& file : FilesIn("relay", ".eml")) {
        const TReadMessage message = ReadMail(file);
        EXPECT_TRUE(message.Defects.empty()) << file;
        // Messages are recognised by their recipient, not by the names the relay gives its files.
        if (message.Header("To").find("port@example.com") != std::string::npos) {
            EXPECT_EQ(message.Header("Subject"), "Deuxième relance PHARMACIE DU PORT");
        }
    }

    // The same day again, the relay now taking everyone: only the one refused goes.
    const uint16_t again = StartRelay("relay2");
    // The new relay has a port of its own, so the settings are written again, this time without a
    // login.
    Settings(again);
    const TToolRun second = RunTool({"--tool", "relances", "--envoyer"});
    EXPECT_EQ(second.ExitCode, 0) << second.Err;
    // The other three have today's reminder in the journal and are left out.
    EXPECT_EQ(Recipients("relay2"), (std::multiset<std::string>{"refuse@example.com\n"}));
    const TToolRun third = RunTool({"--tool", "relances", "--envoyer"});
    EXPECT_EQ(third.ExitCode, 0) << third.Err;
    EXPECT_EQ(third.Out, "0 relances envoyees, 0 refusees\n");
    // Still the one message of the second run: the third sent nothing, and having nothing to send
    // ends with code 0.
    EXPECT_EQ(Recipients("relay2").size(), 1U);

    const TToolRun shown = RunTool({"--tool", "journal", "--client", "0003"});
    EXPECT_EQ(shown.ExitCode, 0) << shown.Err;
    // The reminder from twenty days ago and the one sent today.
    EXPECT_EQ(Count(shown.Out, " relance "), 2U) << shown.Out;
}

TEST_F(RelancesE2ETest, ARelayDownOrWithoutStartTlsGetsNothingAndNothingIsRecorded) {
    // Compared byte for byte after the failed runs: a reminder recorded but not sent would keep
    // the client from being reminded later.
    const std::string before = ReadWholeFile("Data/journal.txt");
    Settings(FreeUdpPort()); // nothing listens there
    const TToolRun down = RunTool({"--tool", "relances", "--envoyer"});
    EXPECT_EQ(down.ExitCode, 1) << down.Err;
    // 0001, 0002, 0003 and 0005 are each tried and reported; 0004 has no message to send.
    EXPECT_EQ(Count(down.Err, "le relais a refuse le message du client"), 4U) << down.Err;
    EXPECT_NE(down.Err.find("connect"), std::string::npos) << down.Err;
    EXPECT_EQ(ReadWholeFile("Data/journal.txt"), before);

    // STARTTLS required (the default) and a relay that does not offer it: nothing leaves.
    const uint16_t port = StartRelay("relay");
    // No Chiffrement line at all, so the default is what is tested.
    Settings(port, "");
    const TToolRun plain = RunTool({"--tool", "relances", "--envoyer"});
    EXPECT_EQ(plain.ExitCode, 1) << plain.Err;
    EXPECT_TRUE(Recipients("relay").empty());
    EXPECT_EQ(ReadWholeFile("Data/journal.txt"), before);

    // A plain relay elsewhere than on this machine is refused before anything is sent.
    WriteSettings(
        FreeUdpPort(), fClientsPort,
        "[relance]\nExpediteur=compta@example.com\n[smtp]\nServeur=relais.example.com\nChiffrement=non\n");
    const TToolRun refused = RunTool({"--tool", "relances", "--envoyer"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("Chiffrement=non n'est permis que pour un relais sur cette machine"),
              std::string::npos)
        << refused.Err;

    // A password file others can read is refused, and never quoted.
    Settings(port, "Chiffrement=non\nUtilisateur=compta\nFichierMotDePasse=Data/smtp-motdepasse\n");
    // 0644 adds reading for the group and for others, the only difference from the mode with which
    // sending worked in the test above.
    chmod("Data/smtp-motdepasse", 0644);
    const TToolRun readable = RunTool({"--tool", "relances", "--envoyer"});
    EXPECT_EQ(readable.ExitCode, 1);
    EXPECT_NE(readable.Err.find("n'etre lisible que par lui"), std::string::npos) << readable.Err;
    EXPECT_EQ(readable.Err.find(Password), std::string::npos);
    // This relay has been running since the STARTTLS case, so the check covers every run made
    // since then.
    EXPECT_TRUE(Recipients("relay").empty());
}
