// Requests served beside one another: a long report gives way to the other workstations' short
// reads, a change is answered once its save in a thread has ended, and every other request waits
// its turn, each workstation's replies in the order of its requests.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "journal/journal_file.h"
#include "server_fixture.h"
#include "support/file_faults.h"
#include "support/qt_application.h"

namespace {

const TUdpPeer A{"192.168.1.21", 5000};
const TUdpPeer B{"192.168.1.22", 5000};
const TUdpPeer C{"192.168.1.23", 5000};

struct TReply {
    TUdpPeer To;
    std::string Id;
    std::string Text;
    bool operator==(const TReply&) const = default;
};

void PrintTo(const TReply& Reply, std::ostream* Out) {
    *Out << PeerText(Reply.To) << " " << Reply.Id << " " << Reply.Text.substr(0, 60);
}

class RequestsBesideTest : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger(std::vector<TClientData>{
            {"0123",
             {{"FA10001", "due", "01/05/2021", "100", {}, "PHARMACIE <b>DU</b> LAC\n=1+1"},
              {"FA10002", "partiel", "01/05/2021", "200", {{"1", "02/05/2021", "50"}}}}},
            {"0789", {{"FA20001", "due", "01/05/2021", "300"}}},
        });
        fStore->Save();
    }

    // From now on served beside one another, giving way at every chance: what arrives while a
    // request runs is taken in at its first chance to give way.
    void ServeBeside() {
        fParts->Dispatcher.ServeBeside(
            {.Reply =
                 [this](const std::string& Reply, const std::string& Id, const TUdpPeer& To) {
                     fReplies.push_back({To, Id, Reply});
                 },
             .TakeArrived = [this] { TakeArrived(); },
             .GiveWayInterval = std::chrono::milliseconds(0)});
    }

    void Send(const TUdpPeer& From, const std::string& Id, const std::string& Msg) {
        if (std::optional<std::string> reply =
                fParts->Dispatcher.onReceiveKestrune(Id, Msg, From.Address, From.Port)) {
            fReplies.push_back({From, Id, *reply});
        }
    }
    void Arrive(const TUdpPeer& From, const std::string& Id, const std::string& Msg) {
        fArrived.push_back({From, Id, Msg});
    }
    void TakeArrived() {
        const std::vector<TReply> arrived = std::exchange(fArrived, {});
        for (const TReply& request : arrived) {
            Send(request.To, request.Id, request.Text);
        }
    }
    bool AnsweredAll(size_t Count) {
        return ProcessEventsUntil([this, Count] { return fReplies.size() >= Count; }) &&
               fReplies.size() == Count;
    }

    TQtApplicationForTests fApplication;
    std::vector<TReply> fReplies;
    // The requests that arrive while one runs: sender, id, message.
    std::vector<TReply> fArrived;
};

} // namespace

TEST_F(RequestsBesideTest, AShortReadIsAnsweredWhileALongReportRunsEverythingElseWaitsItsTurn) {
    // Each reply as served alone, before or after the payment.
    const std::string dette = Request("DETTECLIENT", "0123");
    const std::string autreDette = Request("DETTECLIENT", "0789");
    const std::string note = Request("GETNOTECLIENT", "0123");
    const std::string liste = Request("LISTEFACTURESPARECHEANCE", "");
    const std::string situations = Request("SITUATIONSCLIENTS", "");
    const std::string payment = "FA10001;01/06/2021;30;acompte";
    ServeBeside();

    Arrive(B, "DETTECLIENT", "0123");   // another workstation's short read: answered meanwhile
    Arrive(A, "DETTECLIENT", "0789");   // the reporting workstation's next request: after its report
    Arrive(C, "ADDPAIEMENT", payment);  // a change: after the report
    Arrive(B, "SITUATIONSCLIENTS", ""); // another long report: after the change
    Arrive(B, "GETNOTECLIENT", "0123"); // behind B's own report
    Send(A, "LISTEFACTURESPARECHEANCE", "");
    ASSERT_TRUE(AnsweredAll(6));

    const std::vector<TReply> expected = {
        {B, "DETTECLIENT", dette},
        {A, "LISTEFACTURESPARECHEANCE", liste},
        {A, "DETTECLIENT", autreDette},
        {C, "ADDPAIEMENT", ""},
    };
    EXPECT_EQ(std::vector(fReplies.begin(), fReplies.begin() + 4), expected);
    EXPECT_EQ(fReplies[5], (TReply{B, "GETNOTECLIENT", note}));
    // B's report came after the payment, as one sent now does.
    Send(C, "SITUATIONSCLIENTS", "");
    ASSERT_EQ(fReplies.size(), 7u);
    EXPECT_EQ(fReplies[4], (TReply{B, "SITUATIONSCLIENTS", fReplies[6].Text}));
    EXPECT_NE(fReplies[4].Text, situations);
    EXPECT_EQ(TJournalFile().ReadAll().size(), 1u);
    EXPECT_TRUE(fMessages.Errors().empty());
}

// A change is answered once its save has ended: a read served meanwhile already sees it; a save the
// disk refuses undoes it, answers it empty and journals nothing.
TEST_F(RequestsBesideTest, AChangeIsAnsweredOnceItsSaveEndsAndUndoneWhenTheSaveFails) {
    const std::string before = Request("GRILLEPAIEMENTS", "FA20001");
    const std::string saved = ReadWholeFile("Data/Paiements.xml");
    ServeBeside();
    for (const bool diskFull : {true, false}) {
        SCOPED_TRACE(diskFull ? "disk full" : "disk fine");
        fReplies.clear();
        fMessages.Clear();
        {
            std::optional<TScopedFileSizeLimit> limit;
            if (diskFull) {
                limit.emplace(64);
            }
            Send(A, "ADDPAIEMENT", "FA20001;01/06/2021;30;acompte");
            EXPECT_TRUE(fReplies.empty());
            Send(B, "GRILLEPAIEMENTS", "FA20001");
            ASSERT_EQ(fReplies.size(), 1u);
            EXPECT_NE(fReplies[0].Text, before);
            ASSERT_TRUE(AnsweredAll(2));
        }
        EXPECT_EQ(fReplies[1], (TReply{A, "ADDPAIEMENT", ""}));
        EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA20001") == before, diskFull);
        EXPECT_EQ(ReadWholeFile("Data/Paiements.xml") == saved, diskFull);
        EXPECT_EQ(TJournalFile().ReadAll().size(), diskFull ? 0u : 1u);
        EXPECT_EQ(fMessages.Shown().size(), diskFull ? 1u : 0u);
    }
}

// The program ends while a change is being saved: the change is taken in and journaled; what
// still waits, or arrives after, is left unanswered.
TEST_F(RequestsBesideTest, TheEndTakesInTheChangeBeingSaved) {
    const std::string note = Request("GETNOTECLIENT", "0123");
    ServeBeside();
    Send(A, "ADDPAIEMENT", "FA20001;01/06/2021;30;acompte");
    Send(B, "SETNOTECLIENT", "0123;plus tard");
    fParts->Dispatcher.Close();
    EXPECT_FALSE(fParts->Dispatcher.onReceiveKestrune("SETNOTECLIENT", "0123;apres", C.Address, C.Port));
    EXPECT_EQ(fReplies, (std::vector<TReply>{{A, "ADDPAIEMENT", ""}}));
    EXPECT_EQ(TJournalFile().ReadAll().size(), 1u);
    EXPECT_EQ("0123;" + fStore->Get("clients.client-code=0123.notes_publiques"), note);
}

// The operator's work from the window runs as a long request does.
TEST_F(RequestsBesideTest, TheOperatorsWorkGivesWayAsALongRequestDoes) {
    const std::string dette = Request("DETTECLIENT", "0123");
    const std::string note = Request("GETNOTECLIENT", "0123");
    ServeBeside();
    Arrive(B, "DETTECLIENT", "0123");
    Arrive(C, "SETNOTECLIENT", "0123;pendant");
    std::string noteDuring;
    fParts->Dispatcher.RunGivingWay([&] {
        fParts->BalanceAgee.Build(Now());
        noteDuring = Request("GETNOTECLIENT", "0123");
    });
    EXPECT_EQ(noteDuring, note);
    ASSERT_TRUE(AnsweredAll(2));
    EXPECT_EQ(fReplies[0], (TReply{B, "DETTECLIENT", dette}));
    EXPECT_EQ(fReplies[1].To, C);
    EXPECT_EQ(Request("GETNOTECLIENT", "0123"), "0123;pendant");
}
