// The server stopped by SIGTERM while workstations keep sending it changes: whatever the moment, the
// ledger file, the journal and the replies tell the same story.
#include <iostream>
#include <random>
#include <regex>
#include <set>

#include "e2e/server_e2e_fixture.h"
#include "support/ledger_builder.h"

namespace {

constexpr int Workstations = 4;
// The stops run in the suite; KESTRUNE_STOP_RUNS asks for more (a longer run outside the suite).
constexpr int StopsInTheSuite = 30;

std::string Facture(int Workstation) {
    return "FA9000" + std::to_string(Workstation);
}

// The payments' notes a text names ("w2-17": the 17th payment of workstation 2), each once.
std::set<std::string> NotesIn(const std::string& Text) {
    static const std::regex note("w[0-9]-[0-9]+\\b");
    std::set<std::string> notes;
    for (auto it = std::sregex_iterator(Text.begin(), Text.end(), note); it != std::sregex_iterator(); ++it) {
        notes.insert(it->str());
    }
    return notes;
}

// A workstation that sends a payment, waits for its reply, and sends the next.
class TPayingWorkstation {
public:
    TPayingWorkstation(int Number, uint16_t Port) : fNumber(Number), fPort(Port) {
        fSocket.bind(QHostAddress::LocalHost, 0);
    }

    void SendNext() {
        fPending = "w" + std::to_string(fNumber) + "-" + std::to_string(fNext++);
        const std::string request = "ADDPAIEMENT;" + Facture(fNumber) + ";01/06/2021;1;" + fPending;
        fSocket.writeDatagram(request.data(), static_cast<qint64>(request.size()), QHostAddress::LocalHost,
                              fPort);
    }

    // Takes in what came; the next payment leaves once the pending one is answered, while Paying.
    void Poll(bool Paying) {
        while (fSocket.hasPendingDatagrams()) {
            if (Text(fSocket.receiveDatagram().data()) != "ADDPAIEMENT;" || fPending.empty()) {
                continue;
            }
            fAnswered.insert(std::exchange(fPending, ""));
            if (Paying) {
                SendNext();
            }
        }
    }

    const std::set<std::string>& Answered() const { return fAnswered; }

private:
    int fNumber;
    uint16_t fPort;
    QUdpSocket fSocket;
    int fNext = 1;
    std::string fPending;
    std::set<std::string> fAnswered;
};

class StopUnderLoadTest : public TServerE2EFixture {
protected:
    void StartWith(const std::string& Ledger) {
        StartPrograms(Ledger, "Code;Societe;Adresse;Ville;Pays;T1;T2;Email\n");
    }

    // Each workstation pays its own invoice, a franc at a time, far from paying it off; client 0002
    // has Note.
    static std::string Ledger(const std::string& Note = "") {
        std::vector<TFactureData> factures;
        for (int w = 0; w < Workstations; ++w) {
            factures.push_back({Facture(w), "due", "01/05/2021", "1000000"});
        }
        return LedgerXml({{"0001", factures}, {"0002", {{"FA80001", "due", "01/05/2021", "10"}}, Note}});
    }

    // The server ended by itself (waited for when it has not yet), with exit code 0.
    bool EndedWithCode0() {
        if (fServer.state() != QProcess::NotRunning) {
            fServer.waitForFinished(ProgramDeadlineMs);
        }
        return fServer.state() == QProcess::NotRunning && fServer.exitStatus() == QProcess::NormalExit &&
               fServer.exitCode() == 0;
    }

    // What the workstations were answered, once the server stopped at a moment drawn from Random.
    std::set<std::string> PayUntilStopped(std::mt19937& Random) {
        std::vector<std::unique_ptr<TPayingWorkstation>> workstations;
        for (int w = 0; w < Workstations; ++w) {
            workstations.push_back(std::make_unique<TPayingWorkstation>(w, fComptaPort));
            workstations.back()->SendNext();
        }
        const QDeadlineTimer stopAt(std::uniform_int_distribution<int>(20, 400)(Random));
        bool stopped = false;
        const QDeadlineTimer deadline(ProgramDeadlineMs);
        while (fServer.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            if (!stopped && stopAt.hasExpired()) {
                fServer.terminate();
                stopped = true;
            }
            for (auto& workstation : workstations) {
                workstation->Poll(!stopped);
            }
            fServer.waitForFinished(1);
        }
        // The last replies may still be on their way through the loopback.
        QThread::msleep(50);
        std::set<std::string> answered;
        for (auto& workstation : workstations) {
            workstation->Poll(false);
            answered.insert(workstation->Answered().begin(), workstation->Answered().end());
        }
        return answered;
    }
};

} // namespace

// Every payment in the file has its journal line, every line's payment was answered, and every
// answered payment is in the file: nothing is served after the stop, nothing served goes unsaid.
TEST_F(StopUnderLoadTest, EveryStopLeavesFileJournalAndRepliesInAgreement) {
    const int runs = qEnvironmentVariableIsSet("KESTRUNE_STOP_RUNS")
                         ? qEnvironmentVariableIntValue("KESTRUNE_STOP_RUNS")
                         : StopsInTheSuite;
    std::mt19937 random(20261218);
    StartWith(Ledger());
    size_t payments = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("stop " + std::to_string(run + 1));
        if (run > 0) {
            // Each run starts from the same ledger and journal, so that its notes tell its payments.
            WriteWholeFile("Data/Paiements.xml", Ledger());
            std::filesystem::remove("Data/journal.txt");
            Start(fServer, KESTRUNE_SERVER_PATH, {"--headless"});
            ASSERT_TRUE(AnswersProbe(fComptaPort)) << Text(fServer.readAllStandardError());
        }
        const std::set<std::string> answered = PayUntilStopped(random);
        ASSERT_TRUE(EndedWithCode0()) << Text(fServer.readAllStandardError());
        const std::set<std::string> inFile = NotesIn(ReadWholeFile("Data/Paiements.xml"));
        EXPECT_EQ(NotesIn(ReadWholeFile("Data/journal.txt")), inFile);
        EXPECT_EQ(answered, inFile);
        payments += inFile.size();
    }
    std::cout << runs << " arrets, " << payments << " paiements" << std::endl;
    EXPECT_GT(payments, static_cast<size_t>(runs));
}

// The change taken in as the stop comes is answered, even behind the many paced datagrams of a long
// reply to the same workstation.
TEST_F(StopUnderLoadTest, TheLastChangesReplyLeavesBehindALongReply) {
    // A note whose reply leaves in many paced datagrams.
    StartWith(Ledger(std::string(50 * ChunkSize, 'n')));
    QUdpSocket workstation;
    ASSERT_TRUE(workstation.bind(QHostAddress::LocalHost, 0));
    for (const std::string request : {"GETNOTECLIENT;0002", "ADDPAIEMENT;FA90000;01/06/2021;1;w0-1"}) {
        workstation.writeDatagram(request.data(), static_cast<qint64>(request.size()),
                                  QHostAddress::LocalHost, fComptaPort);
    }
    const QDeadlineTimer deadline(ProgramDeadlineMs);
    while (NotesIn(ReadWholeFile("Data/journal.txt")).empty() && !deadline.hasExpired()) {
        QThread::msleep(1);
    }
    fServer.terminate();
    size_t datagrams = 0;
    bool answered = false;
    while (!answered && workstation.waitForReadyRead(ProgramDeadlineMs)) {
        while (workstation.hasPendingDatagrams()) {
            ++datagrams;
            answered = answered || Text(workstation.receiveDatagram().data()) == "ADDPAIEMENT;";
        }
    }
    EXPECT_TRUE(answered);
    // Behind most of the note's 51 datagrams.
    EXPECT_GT(datagrams, 40u);
    EXPECT_TRUE(EndedWithCode0());
}
