#include "kestrune_server_unit.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "journal/journal_file.h"
#include "journal/ledger_found_different.h"
#include "lfile_checksum.h"
#include "lformat_unit.h"
#include "support/captured_messages.h"
#include "support/fake_udp_component.h"
#include "support/file_faults.h"

namespace {

const TUdpPeer Workstation{"192.168.1.20", 5000};
const TUdpPeer ClientsServer{"127.0.0.1", 4001};

// The whole server with scripted sockets: the first one made serves the workstations, the second
// talks to the clients server.
class ServerFormTest : public testing::Test {
protected:
    // More follows section [general].
    void WriteData(const std::string& Ledger, const std::string& Port = "4000",
                   const std::string& More = "") {
        std::filesystem::create_directories("Data");
        WriteWholeFile("Data/Paiements.xml", Ledger);
        WriteWholeFile("Data/Parametres.ini", "[general]\nComptaServerPort=" + Port +
                                                  "\nClientsServerIP=127.0.0.1\nClientsServerPort=4001\n" +
                                                  More);
    }
    TKestrune_Form::TUdpFactory Sockets() {
        return [this] {
            auto socket = std::make_unique<TFakeUdpComponent>();
            fSockets.push_back(socket.get());
            return socket;
        };
    }
    TFakeUdpComponent& Workstations() { return *fSockets.at(0); }
    TFakeUdpComponent& Clients() { return *fSockets.at(1); }
    // A change is answered once its save, in a thread, has ended.
    void AwaitReplies(size_t Count) {
        ASSERT_TRUE(ProcessEventsUntil([this, Count] { return Workstations().Sent.size() >= Count; }));
    }

    TQtApplicationForTests fApplication;
    TCapturedMessages fMessages;
    std::vector<TFakeUdpComponent*> fSockets;
};

const std::string EmptyLedger = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger/>\n";

} // namespace

TEST_F(ServerFormTest, StartsOnAnEmptyLedgerAndServesAtOnce) {
    WriteData(EmptyLedger, "70000");
    TKestrune_Form form(Sockets());
    form.FormCreate();
    EXPECT_EQ(Workstations().ListenCalls, std::vector<std::string>{"0.0.0.0:4464"});
    EXPECT_EQ(form.Console.Label1.Caption, "Base Clients non chargée");
    EXPECT_EQ(form.Console.Label1.Color, clRed);
    EXPECT_TRUE(form.Console.Label2.Caption.starts_with("Date du lancement : "));

    // The base is asked for at start-up.
    Clients().OnCanSend();
    EXPECT_EQ(Clients().SentData(), std::vector<std::string>{"GRILLECLIENTSPOURKESTRUNE;"});

    Workstations().Deliver("SETNOTECLIENT;0123;rappeler", Workstation);
    AwaitReplies(1);
    Workstations().OnCanSend();
    EXPECT_EQ(Workstations().Sent, (std::vector<TFakeUdpComponent::TSent>{{"SETNOTECLIENT;", Workstation}}));
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml").find("<notes_publiques>rappeler</notes_publiques>"),
              std::string::npos);

    Clients().Deliver("GRILLECLIENTSPOURKESTRUNE;0123;PHARMACIE;;DOUALA;CAMEROUN;;;", ClientsServer);
    EXPECT_EQ(form.Console.Label1.Caption, "Base Clients Recue");
    EXPECT_EQ(form.Console.Label1.Color, clGreen);

    // The request log file follows a moment later, or at the close, with every line of the log.
    EXPECT_FALSE(std::filesystem::exists("Data/logsKestrune_Server.txt"));
    form.FormClose();
    std::string log;
    for (const std::string& line : form.Console.Kestrune_Memo) {
        log += line + '\n';
    }
    EXPECT_NE(log.find(" -- ID SETNOTECLIENT MSG 0123;rappeler\n"), std::string::npos) << log;
    EXPECT_EQ(ReadWholeFile("Data/logsKestrune_Server.txt"), log);
}

TEST_F(ServerFormTest, TheTimerAndTheCloseWriteTheLedgerBackWhateverHappenedToTheFile) {
    WriteData("<ledger></ledger>");
    TKestrune_Form form(Sockets());
    form.FormCreate();
    // Read in another layout, the ledger is written in the store's own as the server starts, beside
    // the first answers; the minute's save waits for that first one.
    form.Timer1Timer();
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), EmptyLedger);
    // Changed or removed behind the server's back, the file holds the ledger again within a minute,
    // and at the close.
    WriteWholeFile("Data/Paiements.xml", "changed behind the server's back");
    form.Timer1Timer();
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), EmptyLedger);
    std::filesystem::remove("Data/Paiements.xml");
    EXPECT_TRUE(form.FormClose());
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), EmptyLedger);
    const std::vector<std::string> warnings = fMessages.Warnings();
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& Warning) {
                                return Warning.find("supprime ou modifie hors du serveur") !=
                                       std::string::npos;
                            }),
              2);
}

TEST_F(ServerFormTest, AnUnreadableLedgerStopsTheStartBeforeAnythingListens) {
    WriteData("<ledger><clients>");
    TKestrune_Form form(Sockets());
    EXPECT_THROW(form.FormCreate(), EStartupError);
    EXPECT_TRUE(fSockets.empty());
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), "<ledger><clients>");
}

TEST_F(ServerFormTest, ASecondServerOnTheSameFolderIsRefusedUntilTheFirstEnds) {
    WriteData(EmptyLedger);
    std::optional<TKestrune_Form> first;
    first.emplace(Sockets());
    first->FormCreate();
    first->Timer1Timer();
    WriteWholeFile("Data/Paiements.xml", "kept as it is");

    TKestrune_Form second(Sockets());
    EXPECT_THROW(second.FormCreate(), ELedgerHeld);
    EXPECT_EQ(fSockets.size(), 2u); // only the first server's
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), "kept as it is");

    WriteData(EmptyLedger);
    first.reset();
    TKestrune_Form third(Sockets());
    EXPECT_NO_THROW(third.FormCreate());
}

// The lock is on the folder where the ledger really lies: no lock file to delete by hand, and a
// second folder whose ledger is a link to the same file is refused as well.
TEST_F(ServerFormTest, AFolderLinkingToALedgerInUseIsRefused) {
    WriteData(EmptyLedger);
    TKestrune_Form first(Sockets());
    first.FormCreate();
    for (const auto& entry : std::filesystem::directory_iterator("Data")) {
        EXPECT_NE(entry.path().extension(), ".lock");
    }
    std::filesystem::create_directories("other/Data");
    std::filesystem::create_symlink(std::filesystem::absolute("Data/Paiements.xml"),
                                    "other/Data/Paiements.xml");
    std::filesystem::copy_file("Data/Parametres.ini", "other/Data/Parametres.ini");
    std::filesystem::current_path("other");
    TKestrune_Form second(Sockets());
    EXPECT_THROW(second.FormCreate(), ELedgerHeld);
    std::filesystem::current_path("..");
}

TEST_F(ServerFormTest, OperatorButtonsActOnTheConsole) {
    WriteData(EmptyLedger);
    TKestrune_Form form(Sockets());
    form.FormCreate();
    form.Console.Kestrune_Memo = {"a", "b"};
    form.Button6Click();
    EXPECT_TRUE(form.Console.Kestrune_Memo.empty());
    form.Button5Click();
    ASSERT_EQ(form.Console.RichMemo1.Paragraphs.size(), 1u);
    EXPECT_EQ(form.Console.RichMemo1.Paragraphs[0].Text(), "TEST");
}

TEST_F(ServerFormTest, MalformedAccessSettingsStopTheStartNamingTheEntry) {
    const struct {
        std::string Settings;
        std::string Named;
    } cases[] = {
        {"PostesAutorises=300.1.2.3\n", "PostesAutorises : entree invalide '300.1.2.3'"},
        {"PostesAutorises=192.168.1.0/24, 10.0.0.0/33\n", "PostesAutorises : entree invalide '10.0.0.0/33'"},
        {"PostesAutorises=abc\n", "PostesAutorises : entree invalide 'abc'"},
        {"ComptaServerIP=serveur\n", "ComptaServerIP : 'serveur' n'est pas une adresse IPv4"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Settings);
        WriteData(EmptyLedger, "4000", row.Settings);
        fSockets.clear();
        TKestrune_Form form(Sockets());
        try {
            form.FormCreate();
            ADD_FAILURE() << "started";
        } catch (const EStartupError& error) {
            EXPECT_NE(std::string(error.what()).find(row.Named), std::string::npos) << error.what();
        }
        EXPECT_TRUE(fSockets.empty()) << "nothing listens";
    }
}

// Only the admitted workstations are served, on the address of ComptaServerIP; the refused
// datagrams of both sockets are counted in the console.
TEST_F(ServerFormTest, ServesOnlyTheAdmittedWorkstationsAndCountsTheRefused) {
    WriteData(EmptyLedger, "4000", "ComptaServerIP=192.168.1.2\nPostesAutorises=192.168.1.0/24\n");
    TKestrune_Form form(Sockets());
    form.FormCreate();
    EXPECT_EQ(Workstations().ListenCalls, std::vector<std::string>{"192.168.1.2:4000"});
    EXPECT_EQ(form.Console.RefusedLabel.Caption, "Refusés : 0");

    Workstations().Deliver("SETNOTECLIENT;0123;pirate", {"10.0.0.9", 5000});
    Workstations().Deliver("test", {"10.0.0.9", 5000});
    Clients().Deliver("GRILLECLIENTSPOURKESTRUNE;0123;PIRATE;;LAGOS;NIGERIA;;;", {"127.0.0.1", 4002});
    EXPECT_TRUE(Workstations().Sent.empty());
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), EmptyLedger);
    EXPECT_EQ(form.Console.Label1.Caption, "Base Clients non chargée");
    EXPECT_EQ(form.Console.RefusedLabel.Caption, "Refusés : 3");

    Workstations().Deliver("SETNOTECLIENT;0123;rappeler", Workstation);
    AwaitReplies(1);
    EXPECT_EQ(Workstations().Sent, (std::vector<TFakeUdpComponent::TSent>{{"SETNOTECLIENT;", Workstation}}));
}

// The server keeps the ledger it read, as it read it (before its first save puts it in the store's
// layout), and the ledger as it stood before the first change of each new day.
TEST_F(ServerFormTest, BacksUpTheLedgerItReadAndBeforeTheFirstChangeOfEachDay) {
    const std::string read =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger><clients><client code=\"0123\">"
        "<code>0123</code><notes_publiques>&lt;b&gt;X&lt;/b&gt;</notes_publiques></client>"
        "</clients></ledger>\n";
    WriteData(read);
    SetNow(EncodeDateTime(2021, 6, 1, 23, 59, 0));
    std::string lastOfTheDay;
    {
        TKestrune_Form form(Sockets());
        form.FormCreate();
        Workstations().Deliver("SETNOTECLIENT;0123;ligne\n=1+1", Workstation);
        AwaitReplies(1);
        lastOfTheDay = ReadWholeFile("Data/Paiements.xml");
        SetNow(EncodeDateTime(2021, 6, 2, 0, 0, 5));
        Workstations().Deliver("SETNOTECLIENT;0123;deux", Workstation);
        Workstations().Deliver("SETNOTECLIENT;0123;trois", Workstation);
        AwaitReplies(3);
        EXPECT_TRUE(form.FormClose());
    }
    ResetNow();
    EXPECT_EQ(ReadWholeFile("Data/Sauvegardes/Paiements-20210601-235900.xml"), read);
    EXPECT_EQ(ReadWholeFile("Data/Sauvegardes/Paiements-20210602-000005.xml"), lastOfTheDay);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data/Sauvegardes"),
                            std::filesystem::directory_iterator()),
              2);
    EXPECT_TRUE(fMessages.Errors().empty());
}

// At start-up the file is compared with the checksum the journal's last line gives: found different
// (here an edit from outside between two runs), it is said, a line says so with the checksum of the
// file found, and the start-up backup keeps that file, so that the journal describes it again. A
// start-up on the file the journal describes says nothing.
TEST_F(ServerFormTest, ALedgerFoundDifferentFromTheJournalIsSaidJournaledAndKept) {
    WriteData(EmptyLedger);
    const auto run = [this](const std::function<void()>& During) {
        fSockets.clear();
        TKestrune_Form form(Sockets());
        form.FormCreate();
        During();
        EXPECT_TRUE(form.FormClose());
    };
    run([this] {
        Workstations().Deliver("SETNOTECLIENT;0123;rappeler", Workstation);
        AwaitReplies(1);
    });
    const size_t lines = TJournalFile().ReadAll().size();
    RewriteInPlaceKeepingTime("Data/Paiements.xml", "rappeler", "RAPPELER");
    const std::string edited = ReadWholeFile("Data/Paiements.xml");
    fMessages.Clear();
    run([] {});
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    ASSERT_EQ(journal.size(), lines + 2);
    const std::optional<TJournalEntry> found = ParseJournalLine(journal[lines]);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Command, FoundDifferentCommand);
    EXPECT_EQ(found->Somme, FileChecksumOf("Data/Paiements.xml"));
    const std::optional<TJournalEntry> backup = ParseJournalLine(journal[lines + 1]);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->Avant, "apres la ligne " + std::to_string(*found->Numero));
    EXPECT_EQ(ReadWholeFile("Data/Sauvegardes/" + backup->Message), edited);
    const auto saidDifferent = [this] {
        const std::vector<std::string> warnings = fMessages.Warnings();
        return std::count_if(warnings.begin(), warnings.end(), [](const std::string& Warning) {
            return Warning.find("n'est pas le registre que decrit la derniere ligne du journal") !=
                   std::string::npos;
        });
    };
    EXPECT_EQ(saidDifferent(), 1);

    fMessages.Clear();
    run([] {});
    EXPECT_EQ(TJournalFile().ReadAll().size(), lines + 3);
    EXPECT_EQ(saidDifferent(), 0);
}
