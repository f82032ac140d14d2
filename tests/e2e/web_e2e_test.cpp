#include <QJsonArray>
#include <sys/resource.h>
#include <sys/stat.h>

#include "e2e/web_e2e_fixture.h"
#include "support/hostile_texts.h"
#include "support/ledger_builder.h"

namespace {

const std::string Ledger = LedgerXml({
    {"0001",
     {{"FA10001",
       "partiel",
       "05/03/2019",
       "1250.40",
       {{"1", "20/04/2019", "500", "virement"}},
       "PHARMACIE DU CENTRE"},
      {"FA10003", "due", "06/03/2019", "99.99", {}, "PHARMACIE DU CENTRE"}},
     "relancer en mai"},
    {"0002", {{"FA10002", "due", "10/01/2019", "300", {}, "PHARMACIE DE LA GARE"}}},
});

const std::string ClientFile =
    "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
    "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;+237 1;+237 2;centre@example.cm\n"
    "0002;PHARMACIE DE LA GARE;RUE 11;DAKAR;SENEGAL;+221 1;;\n";

std::string PaymentBody(const std::string& Facture, double Montant, const std::string& Note) {
    return QJsonDocument(QJsonObject{{"facture", QString::fromStdString(Facture)},
                                     {"date", "2024-05-01"},
                                     {"montant", Montant},
                                     {"note", QString::fromStdString(Note)}})
        .toJson()
        .toStdString();
}

class WebE2ETest : public TWebE2EFixture {
protected:
    void SetUp() override { StartWithWeb(Ledger, ClientFile); }
};

} // namespace

// Sign-in, the session's answers and cookie, sign-out; a wrong password is traced without the
// password, and five failures make the next sign-in wait, even with the right password.
TEST_F(WebE2ETest, SignInSignOutAndFailuresThatMakeTheNextWait) {
    auto browser = Browser();
    EXPECT_EQ(browser->Call("GET", "/api/clients").Status, 401);
    const THttpReply wrong = browser->SignIn("amina", "mauvais-mot-secret");
    EXPECT_EQ(wrong.Status, 401);
    EXPECT_EQ(wrong.Member("erreur"), "nom ou mot de passe incorrect");
    EXPECT_TRUE(TraceFileHolds("connexion refusee pour amina depuis 127.0.0.1"));

    const THttpReply signedIn = browser->SignIn("amina", AminaPassword);
    ASSERT_EQ(signedIn.Status, 200);
    EXPECT_EQ(signedIn.Member("nom"), "amina");
    EXPECT_EQ(signedIn.Member("role"), "saisie");
    EXPECT_EQ(signedIn.Header("content-type"), "application/json; charset=utf-8");
    const std::string cookie = signedIn.Header("set-cookie");
    EXPECT_TRUE(cookie.starts_with("kestrune_session=")) << cookie;
    EXPECT_TRUE(cookie.ends_with("; HttpOnly; SameSite=Strict; Path=/; Secure")) << cookie;
    EXPECT_GE(cookie.find(';') - std::string("kestrune_session=").size(), 32U); // 128 bits at least, in hex
    for (const char* header : {"content-security-policy", "x-content-type-options", "referrer-policy",
                               "x-frame-options", "strict-transport-security"}) {
        EXPECT_FALSE(signedIn.Header(header).empty()) << header;
    }
    EXPECT_EQ(signedIn.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(browser->Call("GET", "/api/session").Member("nom"), "amina");

    EXPECT_EQ(browser->Call("DELETE", "/api/session", "", false).Status, 403); // no CSRF token
    EXPECT_EQ(browser->Call("DELETE", "/api/session").Status, 204);
    EXPECT_EQ(browser->Call("GET", "/api/clients").Status, 401);

    auto guesser = Browser();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(guesser->SignIn("paul", "essai-" + std::to_string(i)).Status, 401);
    }
    const THttpReply held = guesser->SignIn("paul", PaulPassword);
    EXPECT_EQ(held.Status, 429);
    EXPECT_FALSE(held.Header("retry-after").empty());

    StopServerAndExpectCleanExit();
    for (const char* file : {"trace.txt", "Data/logsKestrune_Server.txt", "Data/journal.txt"}) {
        const std::string text = ReadWholeFile(file);
        for (const std::string& secret :
             {AminaPassword, PaulPassword, std::string("mauvais-mot-secret"), std::string("essai-4")}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << file;
        }
    }
    struct stat status {};
    ASSERT_EQ(stat("Data/Utilisateurs.txt", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
}

// A payment added over HTTPS is on disk, journaled under the user's name and seen by a workstation;
// one a workstation adds is seen by the browser.
TEST_F(WebE2ETest, APaymentOfTheBrowserIsTheWorkstationsAndTheReverse) {
    auto amina = SignedIn("amina", AminaPassword);
    const THttpReply added = amina->Call("POST", "/api/paiements", PaymentBody("FA10001", 50.25, "acompte"));
    ASSERT_EQ(added.Status, 201) << added.Body;
    EXPECT_EQ(added.Body, "{\"facture\":\"FA10001\",\"client\":\"0001\",\"reste\":700.15,\"paiements\":["
                          "{\"index\":1,\"date\":\"2019-04-20\",\"montant\":500,\"note\":\"virement\"},"
                          "{\"index\":2,\"date\":\"2024-05-01\",\"montant\":50.25,\"note\":\"acompte\"}]}");
    EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA10001"),
              "FA10001;1;20/04/2019;500;virement;FA10001;2;01/05/2024;50,25;acompte");
    const std::string journal = ReadWholeFile("Data/journal.txt");
    EXPECT_NE(journal.find(
                  " amina ADDPAIEMENT facture=\"FA10001\" client=\"0001\" message=\"FA10001;01/05/2024;50,25;"
                  "acompte\""),
              std::string::npos)
        << journal;
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml").find("<montant>50,25</montant>"), std::string::npos);

    EXPECT_EQ(Request("ADDPAIEMENT", "FA10003;02/05/2024;9,99;poste"), "");
    const THttpReply seen = amina->Call("GET", "/api/factures/FA10003/paiements");
    EXPECT_EQ(seen.Body, "{\"facture\":\"FA10003\",\"client\":\"0001\",\"reste\":90,\"paiements\":["
                         "{\"index\":1,\"date\":\"2024-05-02\",\"montant\":9.99,\"note\":\"poste\"}]}");

    const THttpReply client = amina->Call("GET", "/api/clients/0001");
    EXPECT_EQ(client.Body,
              "{\"code\":\"0001\",\"societe\":\"CENTRE\",\"ville\":\"DOUALA\",\"pays\":\"CAMEROUN\","
              "\"fcfa\":true,\"dette\":790,\"score\":100,\"note\":\"relancer en mai\",\"factures\":["
              "{\"numero\":\"FA10001\",\"date\":\"2019-03-05\",\"montant\":1250.40,\"statut\":\"partiel\","
              "\"reste\":700.15},"
              "{\"numero\":\"FA10003\",\"date\":\"2019-03-06\",\"montant\":99.99,\"statut\":\"partiel\","
              "\"reste\":90}]}");
    const THttpReply grid = amina->Call("GET", "/api/clients");
    EXPECT_EQ(grid.Body,
              "[{\"code\":\"0001\",\"societe\":\"CENTRE\",\"dette\":790,\"ville\":\"DOUALA\",\"pays\":"
              "\"CAMEROUN\",\"score\":100,\"fcfa\":true},{\"code\":\"0002\",\"societe\":\"GARE\",\"dette\":"
              "300,\"ville\":"
              "\"DAKAR\",\"pays\":\"SENEGAL\",\"score\":100,\"fcfa\":true}]");
    EXPECT_EQ(
        amina->Call("GET", "/api/balance-agee?au=2019-03-31").Body,
        "{\"clients\":[{\"code\":\"0001\",\"societe\":\"CENTRE\",\"non_echu\":1350.39,\"de_1_a_30\":0,"
        "\"de_31_a_60\":0,\"de_61_a_90\":0,\"plus_de_90\":0,\"date_illisible\":0,\"total\":1350.39},"
        "{\"code\":\"0002\",\"societe\":\"GARE\",\"non_echu\":0,\"de_1_a_30\":0,\"de_31_a_60\":300,"
        "\"de_61_a_90\":0,\"plus_de_90\":0,\"date_illisible\":0,\"total\":300}],\"total\":{\"non_echu\":"
        "1350.39,\"de_1_a_30\":0,\"de_31_a_60\":300,\"de_61_a_90\":0,\"plus_de_90\":0,\"date_illisible\":0,"
        "\"total\":1650.39}}");
}

// Browsers and workstations changing the same invoice at once: every change lands, each with its own
// payment index, and the journal holds them in the order they were made.
TEST_F(WebE2ETest, BrowsersAndWorkstationsChangingTheSameInvoiceAreServedInTurn) {
    auto amina = SignedIn("amina", AminaPassword);
    for (int i = 0; i < 3; ++i) {
        fClient->SendWithLengthManagement("FA10002;01/05/2024;1;poste " + std::to_string(i), "ADDPAIEMENT");
        EXPECT_EQ(amina->Call("POST", "/api/paiements", PaymentBody("FA10002", 2, "web " + std::to_string(i)))
                      .Status,
                  201);
    }
    const std::optional<std::string> grid = Request("GRILLEPAIEMENTS", "FA10002");
    ASSERT_TRUE(grid);
    for (int index = 1; index <= 6; ++index) {
        EXPECT_NE(grid->find("FA10002;" + std::to_string(index) + ";01/05/2024;"), std::string::npos)
            << *grid;
    }
    EXPECT_EQ(amina->Call("GET", "/api/factures/FA10002/paiements").Object().value("reste").toDouble(),
              291.0);
}

// A reader cannot change anything; a change needs the session's CSRF token.
TEST_F(WebE2ETest, RefusedChangesChangeNothing) {
    auto paul = SignedIn("paul", PaulPassword);
    auto amina = SignedIn("amina", AminaPassword);
    const std::string ledger = ReadWholeFile("Data/Paiements.xml");
    const THttpReply reader = paul->Call("POST", "/api/paiements", PaymentBody("FA10001", 10, "x"));
    EXPECT_EQ(reader.Status, 403);
    EXPECT_EQ(reader.Member("erreur"), "role lecture : vous ne pouvez rien changer");
    EXPECT_EQ(paul->Call("PUT", "/api/clients/0001/note", "{\"note\":\"x\"}").Status, 403);
    EXPECT_EQ(amina->Call("POST", "/api/paiements", PaymentBody("FA10001", 10, "x"), false).Status, 403);
    amina->Csrf = paul->Csrf; // another session's token
    EXPECT_EQ(amina->Call("POST", "/api/paiements", PaymentBody("FA10001", 10, "x")).Status, 403);
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), ledger);
    EXPECT_EQ(ReadWholeFile("Data/journal.txt").find("ADDPAIEMENT"), std::string::npos);
}

// Hostile texts come back exactly, as JSON strings and nothing else; what the ledger cannot hold is
// refused whole.
TEST_F(WebE2ETest, HostileTextsComeBackExactlyAndWhatTheLedgerCannotHoldIsRefused) {
    auto amina = SignedIn("amina", AminaPassword);
    for (const std::string& text : {std::string("<b>X</b>"), std::string("<img src=\"/x.png\">"),
                                    std::string("x\n-- 16/12/2026 05:00:00 --"), std::string("=1+1")}) {
        SCOPED_TRACE(text);
        const THttpReply set = amina->Call(
            "PUT", "/api/clients/0002/note",
            QJsonDocument(QJsonObject{{"note", QString::fromStdString(text)}}).toJson().toStdString());
        ASSERT_EQ(set.Status, 200) << set.Body;
        const THttpReply client = amina->Call("GET", "/api/clients/0002");
        EXPECT_EQ(client.Member("note"), text);
        EXPECT_EQ(client.Body.find_first_of("<>\n"), std::string::npos) << client.Body;
    }
    for (const std::string& text : HostileTexts()) {
        if (text.find('\x01') == std::string::npos) {
            continue;
        }
        const THttpReply control = amina->Call(
            "PUT", "/api/clients/0002/note",
            QJsonDocument(QJsonObject{{"note", QString::fromStdString(text)}}).toJson().toStdString());
        EXPECT_EQ(control.Status, 400) << control.Body;
    }
    const THttpReply invalid = amina->Call("PUT", "/api/clients/0002/note", "{\"note\":\"\xC3\x28\"}");
    EXPECT_EQ(invalid.Status, 400);
    EXPECT_EQ(invalid.Member("erreur"), "le corps de la requete n'est pas de l'UTF-8 valide");
    EXPECT_EQ(amina->Call("GET", "/api/clients/0002").Member("note"), "=1+1");
}

// What no handler should see, answered as a browser expects, with nothing of the server's inside.
TEST_F(WebE2ETest, MalformedCallsGetTheirStatusAndACause) {
    auto amina = SignedIn("amina", AminaPassword);
    struct TCase {
        std::string Method;
        std::string Path;
        std::string Body;
        int Status;
    };
    const std::vector<TCase> cases = {
        {"POST", "/api/paiements", std::string(1024 * 1024 + 1, ' '), 413},
        {"POST", "/api/paiements", "{\"facture\": ", 400},
        {"POST", "/api/paiements", "[1, 2]", 400},
        {"POST", "/api/paiements", "{\"facture\":\"FA10001\",\"date\":\"2024-02-30\",\"montant\":1}", 400},
        {"POST", "/api/paiements", "{\"facture\":\"FA10001\",\"date\":\"2024-02-03\",\"montant\":1.005}",
         400},
        {"POST", "/api/paiements", "{\"facture\":\"FA99998\",\"date\":\"2024-02-03\",\"montant\":1}", 404},
        {"GET", "/api/inconnu", "", 404},
        {"GET", "/etc/passwd", "", 404},
        {"GET", "/api/clients/9999", "", 404},
        {"DELETE", "/api/clients", "", 405},
        {"PUT", "/api/session", "", 405},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Method + " " + row.Path + " " + row.Body.substr(0, 60));
        const THttpReply reply = amina->Call(row.Method, row.Path, row.Body);
        EXPECT_EQ(reply.Status, row.Status);
        EXPECT_FALSE(reply.Member("erreur").empty()) << reply.Body;
        EXPECT_EQ(reply.Header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(reply.Body.find("/tmp"), std::string::npos);
    }
    EXPECT_EQ(amina->Call("POST", "/api/paiements", "{\"facture\": ").Member("erreur"),
              "JSON illisible a l'octet 12 : unterminated object");
}

namespace {
class WebE2EShortSessionTest : public TWebE2EFixture {
protected:
    void SetUp() override { StartWithWeb(Ledger, ClientFile, "DureeSession=1\n"); }
};
} // namespace

TEST_F(WebE2EShortSessionTest, ASessionLeftIdleExpires) {
    auto amina = SignedIn("amina", AminaPassword);
    EXPECT_EQ(amina->Call("GET", "/api/session").Status, 200);
    QThread::msleep(2500);
    EXPECT_EQ(amina->Call("GET", "/api/session").Status, 401);
}

namespace {
// The ledger may grow by a few hundred bytes at most: a long note cannot be saved.
class WebE2EFullDiskTest : public TWebE2EFixture {
protected:
    void SetUp() override {
        const rlim_t limit = Ledger.size() + 600;
        fServer.setChildProcessModifier([limit] {
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
        });
        StartWithWeb(Ledger, ClientFile);
    }
};
} // namespace

TEST_F(WebE2EFullDiskTest, AChangeThatCannotBeSavedIsAnswered5xxAndNothingIsRecorded) {
    auto amina = SignedIn("amina", AminaPassword);
    const THttpReply failed =
        amina->Call("POST", "/api/paiements", PaymentBody("FA10001", 1, std::string(2000, 'n')));
    EXPECT_EQ(failed.Status, 503) << failed.Body;
    EXPECT_FALSE(failed.Member("erreur").empty());
    EXPECT_EQ(ReadWholeFile("Data/journal.txt").find("ADDPAIEMENT"), std::string::npos);
    EXPECT_EQ(
        amina->Call("GET", "/api/factures/FA10001/paiements").Object().value("paiements").toArray().size(),
        1);
}
