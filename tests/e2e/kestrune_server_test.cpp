#include "e2e/server_e2e_fixture.h"
#include "support/ledger_builder.h"

namespace {

// Starts the server headless in Folder, where it cannot start, and waits for it to end by itself: its
// exit code, or nothing (and it is killed) when it does not start or does not end in time.
std::optional<int> ExitCodeOfFailedStart(QProcess& Server, const std::filesystem::path& Folder) {
    Server.setWorkingDirectory(QString::fromStdString(Folder.string()));
    Server.start(KESTRUNE_SERVER_PATH, {"--headless"});
    if (!Server.waitForStarted(ProgramDeadlineMs)) {
        return std::nullopt;
    }
    const std::optional<int> exitCode = ExitCodeOf(Server);
    if (!exitCode) {
        Server.kill();
        Server.waitForFinished(ProgramDeadlineMs);
    }
    return exitCode;
}

// Two clients with invoices that the base knows, and one (0009) that it does not know.
const std::string Ledger = LedgerXml({
    {"0001",
     {{"FA00001",
       "partiel",
       "05/03/2019",
       "1250.40",
       {{"1", "20/04/2019", "500", "virement"}},
       "PHARMACIE DU CENTRE"}},
     "relancer en mai"},
    {"0002",
     {{"FA00002",
       "paye",
       "10/01/2019",
       "300",
       {{"1", "01/02/2019", "300", "cheque"}},
       "PHARMACIE DE LA GARE"}}},
    {"0009", {{"FA00009", "due", "10/01/2019", "90"}}},
});

// The client file: the two ledger clients, one client without invoices, and enough more clients
// without invoices that the base leaves the clients server in several chunks.
std::string ClientFile() {
    std::string file =
        "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
        "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;+237 1;+237 2;centre@example.cm\n"
        "0002;PHARMACIE DE LA GARE;RUE 11;DAKAR;SENEGAL;+221 1;;\n"
        "0003;PHARMACIE SANS FACTURE;RUE 12;LOME;TOGO;;;\n";
    for (int client = 5000; client < 5250; ++client) {
        file +=
            std::to_string(client) + ";PHARMACIE NUMERO " + std::to_string(client) +
            ";ZONE INDUSTRIELLE, ENTREE NORD, DEUXIEME RUE A GAUCHE APRES LE MARCHE;LOME;TOGO;+228 00 00 00 "
            "00;;contact@example.tg\n";
    }
    return file;
}

class KestruneServerTest : public TServerE2EFixture {
protected:
    void SetUp() override { StartPrograms(Ledger, ClientFile()); }
};

} // namespace

TEST_F(KestruneServerTest, ServesGridDebtAndNotesThenSavesAndLogsOnSigterm) {
    // Rows for the ledger clients that the base knows, with their reduced names, rounded debts,
    // cities and countries; 0009 is not in the base and 0003 has no invoice.
    EXPECT_EQ(ClientGridOnceTheBaseArrived(), "0001;CENTRE;750;DOUALA;CAMEROUN;0002;GARE;0;DAKAR;SENEGAL");

    // An invoice of 2019 still open: score 100; everything paid: score 1.
    EXPECT_EQ(Request("DETTECLIENT", "0001"), "0001;750;100;relancer en mai");
    EXPECT_EQ(Request("DETTECLIENT", "0002"), "0002;0;1;");

    EXPECT_EQ(Request("SETNOTECLIENT", "0002;payera en juin"), "");       // created
    EXPECT_EQ(Request("SETNOTECLIENT", "0001;a rappeler le 3.10"), "ok"); // replaced
    EXPECT_EQ(Request("GETNOTECLIENT", "0001"), "0001;a rappeler le 3.10");
    EXPECT_EQ(Request("SETNOTECLIENT", "0001;"), ""); // removed
    EXPECT_EQ(Request("GETNOTECLIENT", "0001"), "0001;");
    EXPECT_EQ(Request("GETNOTECLIENT", "0002"), "0002;payera en juin");
    EXPECT_EQ(Request("test"), "ok");

    StopServerAndExpectCleanExit();
    const std::string ledger = ReadWholeFile("Data/Paiements.xml");
    EXPECT_NE(ledger.find("<notes_publiques>payera en juin</notes_publiques>\n    </client>\n    <client "
                          "code=\"0009\">"),
              std::string::npos)
        << ledger;
    EXPECT_EQ(ledger.find("relancer en mai"), std::string::npos);
    EXPECT_EQ(ledger.find("3.10"), std::string::npos);

    const std::string log = ReadWholeFile("Data/logsKestrune_Server.txt");
    for (const char* expected :
         {" -- ID DETTECLIENT MSG 0001\n", " -- Reponse : 0001;750;100;relancer en mai\n",
          " -- ID SETNOTECLIENT MSG 0002;payera en juin\n", " -- Reponse : ok\n",
          " -- Reponse : 0002;payera en juin\n", "\nTEST - "}) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    }
}

// The ledger removed by mistake is written back at the close; when even that cannot be written,
// the program says so and ends with code 1, so that whoever stopped it knows the file is behind.
TEST_F(KestruneServerTest, AFinalSaveThatFailsEndsWithCode1NamingTheFile) {
    EXPECT_EQ(Request("SETNOTECLIENT", "0002;payera en juin"), "");
    std::filesystem::remove("Data/Paiements.xml");
    std::filesystem::create_directories("Data/Paiements.xml.tmp/bloque");

    fServer.terminate();
    EXPECT_EQ(ExitCodeOf(fServer), 1);
    const std::string errors = Text(fServer.readAllStandardError());
    EXPECT_NE(errors.find("Kestrune Server : arret : le registre n'a pas pu etre enregistre : "
                          "./Data/Paiements.xml : creation de "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Paiements.xml.tmp : Is a directory"), std::string::npos) << errors;
}

TEST_F(KestruneServerTest, LongNoteTravelsInChunksBothWays) {
    // Dots, dashes and equal signs are escaped in the ledger path and must come back as they went.
    std::string note;
    while (note.size() < 30000) {
        note += "facture-" + std::to_string(note.size()) + " = solde.reporte ";
    }
    ASSERT_EQ(Request("SETNOTECLIENT", "0002;" + note), "");
    EXPECT_EQ(Request("GETNOTECLIENT", "0002"), "0002;" + note);

    StopServerAndExpectCleanExit();
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml").find("<notes_publiques>" + note + "</notes_publiques>"),
              std::string::npos);
    const std::string log = ReadWholeFile("Data/logsKestrune_Server.txt");
    EXPECT_NE(log.find(" -- Debut de Reponse : 0002;" + note.substr(0, 195) + "\n"), std::string::npos)
        << log;
}

// A port that another program holds: the server says so at once, on standard error and in
// ./trace.txt, with the port and the cause, and ends with code 1 (the service manager starts it again
// later), having taken no backup.
TEST(KestruneServerStartTest, APortHeldByAnotherProgramEndsTheStartNamingThePort) {
    TQtApplicationForTests qt;
    TScopedWorkDir dir;
    std::filesystem::create_directory("Data");
    WriteWholeFile("Data/Paiements.xml", Ledger);
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    const std::string port = std::to_string(holder.localPort());
    WriteSettings(holder.localPort(), FreeUdpPort());
    QProcess server;
    EXPECT_EQ(ExitCodeOfFailedStart(server, dir.Path()), 1);
    const std::string expected = "Kestrune Server : demarrage impossible : ecoute impossible sur le port UDP "
                                 "0.0.0.0:" +
                                 port + " (ComptaServerPort) : le port est deja pris par un autre programme";
    const std::string err = Text(server.readAllStandardError());
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    EXPECT_NE(ReadWholeFile("trace.txt").find(expected), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("Data/Sauvegardes"));
}

// The warnings of the start-up, those of the settings included, reach ./trace.txt and standard
// error, with the window as without it, each naming the setting (and the value it refused).
TEST(KestruneServerStartTest, StartUpWarningsReachTheTraceFileAndStandardError) {
    TQtApplicationForTests qt;
    for (const QStringList& mode : {QStringList{"--headless"}, QStringList{}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        TScopedWorkDir dir;
        std::filesystem::create_directory("Data");
        WriteWholeFile("Data/Paiements.xml", Ledger);
        const uint16_t port = FreeUdpPort();
        WriteWholeFile("Data/Parametres.ini", "[general]\nComptaServerPort=" + std::to_string(port) +
                                                  "\nClientsServerIP=127.0.0.1\n[sauvegarde]\nJours=trente\n"
                                                  "[relance]\nSignature1=<b>X</b> =1+1\n");
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        server.setProcessEnvironment(environment);
        server.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
        server.start(KESTRUNE_SERVER_PATH, mode);
        ASSERT_TRUE(server.waitForStarted(ProgramDeadlineMs));
        ASSERT_TRUE(AnswersProbe(port));
        server.terminate();
        EXPECT_EQ(ExitCodeOf(server), 0);
        const std::string err = Text(server.readAllStandardError());
        const std::string trace = ReadWholeFile("trace.txt");
        for (const std::string& warning :
             {std::string("Parametres.ini : [sauvegarde] Jours=trente n'est pas un nombre de jours"),
              std::string("TListOfPairOfStrings.getValue: parametre n'existe pas : ClientsServerPort"),
              std::string("TListOfPairOfStrings.getValue: parametre n'existe pas : Signature2"),
              std::string("PostesAutorises absent ou vide")}) {
            EXPECT_NE(err.find("Warning: " + warning), std::string::npos) << warning << "\n" << err;
            EXPECT_NE(trace.find("---Warning---\n" + warning), std::string::npos) << warning << "\n" << trace;
        }
    }
}

// A ledger that cannot be read stops the start-up before anything listens or is written: the cause
// on standard error and in ./trace.txt, exit code 1, the ledger as it was.
TEST(KestruneServerStartTest, UnreadableLedgerStopsStartUp) {
    TQtApplicationForTests qt;
    std::string deep;
    for (int level = 0; level < 300000; ++level) {
        deep += "<a>";
    }
    for (int level = 0; level < 300000; ++level) {
        deep += "</a>";
    }
    const struct {
        const char* Name;
        std::optional<std::string> Ledger;
    } cases[] = {
        {"not well-formed", std::string("<?xml version=\"1.0\"?>\n<ledger>\n  <clients>\n</ledger>\n")},
        {"missing", std::nullopt},
        {"nested 300 000 deep", deep},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TScopedWorkDir dir;
        std::filesystem::create_directory("Data");
        WriteSettings(FreeUdpPort(), FreeUdpPort());
        if (row.Ledger) {
            WriteWholeFile("Data/Paiements.xml", *row.Ledger);
        }
        QProcess server;
        EXPECT_EQ(ExitCodeOfFailedStart(server, dir.Path()), 1);
        const std::string err = Text(server.readAllStandardError());
        EXPECT_NE(err.find("Paiements.xml"), std::string::npos) << err;
        EXPECT_NE(ReadWholeFile("trace.txt").find("Paiements.xml"), std::string::npos);
        if (row.Ledger) {
            EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), *row.Ledger);
        } else {
            EXPECT_FALSE(std::filesystem::exists("Data/Paiements.xml"));
        }
        EXPECT_FALSE(std::filesystem::exists("Data/Paiements.xml.tmp"));
        EXPECT_FALSE(std::filesystem::exists("Data/logsKestrune_Server.txt"));
    }
}

// An invoice's life as a workstation drives it: added, paid in two parts, a payment taken back, then
// removed; the grids are read back after each step and the ledger checked once the server stopped.
TEST_F(KestruneServerTest, InvoiceAddedPaidAndRemovedThroughTheGrids) {
    ASSERT_TRUE(ClientGridOnceTheBaseArrived());
    const struct {
        std::string command, message, reply;
    } steps[] = {
        {"ADDFACTURE", "FA10003;01/06/2021;0002;PHARMACIE DE LA GARE;200", ""},
        {"GRILLEFACTURES", "0002", "0002;FA00002;10/01/2019;300;paye;0002;FA10003;01/06/2021;200;due"},
        {"UPDATEGRILLECLIENTS", "0002", "0002;GARE;200;DAKAR;SENEGAL"},
        {"ADDPAIEMENT", "FA10003;5/6/2021;50.5;cheque", ""},
        {"ADDPAIEMENT", "FA10003;10/06/2021;149,5;virement", ""},
        {"GRILLEPAIEMENTS", "FA10003",
         "FA10003;1;05/06/2021;50,5;cheque;FA10003;2;10/06/2021;149,5;virement"},
        {"UPDATEGRILLEFACTURES", "FA10003", "0002;FA10003;01/06/2021;200;paye"},
        {"PAVEPAIEMENTS", "FA10003", "FA10003;0"},
        {"SUPPRPAIEMENT", "FA10003;1", ""},
        {"GRILLEPAIEMENTS", "FA10003", "FA10003;2;10/06/2021;149,5;virement"},
        {"UPDATEGRILLEFACTURES", "FA10003", "0002;FA10003;01/06/2021;200;partiel"},
        {"PAVEPAIEMENTS", "FA10003", "FA10003;50,5"},
        {"SUPPRFACTURE", "FA10003", ""},
        {"GRILLEFACTURES", "0002", "0002;FA00002;10/01/2019;300;paye"},
        {"UPDATEGRILLEFACTURES", "FA10003", "FA10003;del"},
        {"FILTREFACTURESDEJAENREGISTREES", "FA00002;FA10003", "FA10003"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command + ";" + step.message);
        EXPECT_EQ(Request(step.command, step.message), step.reply);
    }

    StopServerAndExpectCleanExit();
    const std::string ledger = ReadWholeFile("Data/Paiements.xml");
    EXPECT_EQ(ledger.find("FA10003"), std::string::npos) << ledger;
    EXPECT_NE(ledger.find("<code>FA00002</code>"), std::string::npos);
}

// Stopping always stops: with the operator window (offscreen) and an error box open, SIGTERM still
// saves the ledger and ends the program, and a second SIGTERM right behind it changes nothing.
TEST_F(KestruneServerTest, WindowedServerStopsOnSigtermWithAnErrorBoxOpen) {
    StopServerAndExpectCleanExit();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    fServer.setProcessEnvironment(environment);
    Start(fServer, KESTRUNE_SERVER_PATH, {});
    ASSERT_TRUE(AnswersProbe(fComptaPort)) << Text(fServer.readAllStandardError());

    EXPECT_EQ(Request("SETNOTECLIENT", "0002;a la fenetre"), "");
    EXPECT_EQ(Request("COMMANDEINCONNUE", "x"), ""); // opens the error box
    ASSERT_TRUE(TraceFileHolds("Id non reconnu : COMMANDEINCONNUE"));

    fServer.terminate();
    StopServerAndExpectCleanExit();
    const std::string ledger = ReadWholeFile("Data/Paiements.xml");
    EXPECT_NE(ledger.find("<notes_publiques>a la fenetre</notes_publiques>"), std::string::npos) << ledger;
    EXPECT_TRUE(ledger.ends_with("</ledger>\n"));
}

// A request whose id runs across its chunks would get a reply that no network carries: the reply
// is refused with a warning, and the same workstation and the others are still answered.
TEST_F(KestruneServerTest, ReplyTooLongForOneDatagramHoldsNoLaterReply) {
    QUdpSocket workstation;
    ASSERT_TRUE(workstation.bind(QHostAddress::LocalHost, 0));
    const std::string part(17500, 'X');
    for (const std::string& chunk :
         {"partiel;1;4;" + part, "partiel;2;4;ID;" + part, "partiel;3;4;ID;" + part,
          "partiel;4;4;ID;" + part + ";", std::string("DETTECLIENT;0002")}) {
        workstation.writeDatagram(chunk.data(), static_cast<qint64>(chunk.size()), QHostAddress::LocalHost,
                                  fComptaPort);
    }
    ASSERT_TRUE(workstation.waitForReadyRead(ProgramDeadlineMs));
    EXPECT_TRUE(Text(workstation.receiveDatagram().data()).starts_with("DETTECLIENT;0002;0;"));

    // The score needs the client base, which may still be on its way.
    ASSERT_TRUE(ClientGridOnceTheBaseArrived());
    EXPECT_EQ(Request("DETTECLIENT", "0001"), "0001;750;100;relancer en mai");
    EXPECT_NE(ReadWholeFile("trace.txt").find("reponse refusee pour 127.0.0.1:"), std::string::npos);
}

// Without the clients server's port the client side cannot connect: one error when it starts,
// then silent retries, however long the server runs.
TEST(KestruneServerStartTest, UnreachableClientsServerIsReportedOnce) {
    TQtApplicationForTests qt;
    TScopedWorkDir dir;
    std::filesystem::create_directory("Data");
    WriteWholeFile("Data/Paiements.xml", Ledger);
    const uint16_t port = FreeUdpPort();
    WriteWholeFile("Data/Parametres.ini",
                   "[general]\nComptaServerPort=" + std::to_string(port) + "\nClientsServerIP=127.0.0.1\n");
    QProcess server;
    server.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
    server.start(KESTRUNE_SERVER_PATH, {"--headless"});
    ASSERT_TRUE(server.waitForStarted(ProgramDeadlineMs));
    ASSERT_TRUE(AnswersProbe(port));
    QThread::sleep(10);
    server.terminate();
    EXPECT_EQ(ExitCodeOf(server), 0);
    // Headless, every error reaches standard error, those of the start-up included.
    const std::string err = Text(server.readAllStandardError());
    size_t errors = 0;
    for (size_t at = err.find("Error: "); at != std::string::npos; at = err.find("Error: ", at + 1)) {
        ++errors;
    }
    EXPECT_LE(errors, 2u) << err;
    EXPECT_NE(err.find("Error: error on connection"), std::string::npos) << err;
}
