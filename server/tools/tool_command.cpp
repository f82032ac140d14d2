#include "tool_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <ostream>

#include "client_base.h"
#include "dettes_anciennete.h"
#include "historique_situations.h"
#include "journal/journal_file.h"
#include "journal/ledger_journal.h"
#include "kestrune_console.h"
#include "kestrune_server_unit.h"
#include "lcommunicator_unit.h"
#include "ledger/debts.h"
#include "lfile_lock.h"
#include "lini_manager_unit.h"
#include "ltrace_unit.h"
#include "ludp_component.h"
#include "lxmldbmanager_unit.h"
#include "purge_sans_code.h"
#include "verif_bases.h"

namespace {

enum class TTool { VerifBases, HistoriqueSituations, DettesAnciennete, PurgeSansCode };

struct TToolName {
    const char* Name;
    TTool Tool;
    const char* Description;
};

constexpr std::array<TToolName, 4> ToolNames = {{
    {"verif-bases", TTool::VerifBases, "la verification de la base (sans rien changer)"},
    {"historique-situations", TTool::HistoriqueSituations, "l'historique des situations, 2015 a 2019"},
    {"dettes-anciennete", TTool::DettesAnciennete,
     "les dettes par anciennete (demande la base au serveur clients)"},
    {"purge-sans-code", TTool::PurgeSansCode,
     "la suppression des factures et clients sans code (serveur arrete)"},
}};

constexpr int ClientBaseWaitMs = 30000;

std::optional<TTool> ToolNamed(const std::vector<std::string>& Args) {
    if (Args.size() != 2 || Args[0] != "--tool") {
        return std::nullopt;
    }
    for (const TToolName& tool : ToolNames) {
        if (Args[1] == tool.Name) {
            return tool.Tool;
        }
    }
    return std::nullopt;
}

void WriteUsage(std::ostream& Err) {
    Err << "usage : kestrune_server --tool NOM, dans le dossier de travail du serveur\n";
    for (const TToolName& tool : ToolNames) {
        Err << "  " << tool.Name << std::string(24 - std::string(tool.Name).size(), ' ') << tool.Description
            << "\n";
    }
}

// The trace of this run: kept as usual (./trace.txt), each line also on standard error.
class TToolTrace {
public:
    explicit TToolTrace(std::ostream& Err) {
        Trace_Form = &fTrace;
        M.SetNotifier([](const std::string&, const std::string&) {});
        M.SetEcho([&Err](const std::string& Line) { Err << Line << std::endl; });
    }
    ~TToolTrace() {
        M.SetEcho(nullptr);
        M.SetNotifier(nullptr);
        Trace_Form = nullptr;
    }
    TToolTrace(const TToolTrace&) = delete;
    TToolTrace& operator=(const TToolTrace&) = delete;

private:
    TTrace_Form fTrace;
};

// The progress bar as a counter on standard error, rewritten in place.
void ShowProgressOn(TKestruneConsole& Console, std::ostream& Err) {
    Console.OnChange = [&Console, &Err, shown = std::string()]() mutable {
        const std::string text =
            std::to_string(Console.ProgressBar3.Position) + "/" + std::to_string(Console.ProgressBar3.Max);
        if (text != shown) {
            shown = text;
            Err << "\r" << text << "   " << std::flush;
        }
    };
}

// Asks the clients server of the settings for the client base and waits for it; false when it has
// not come in time.
bool ReceiveClientBase(TClientBase& Clients) {
    const TIniManager settings(TKestrune_Form::SettingsFileName);
    const std::string address = settings.Get(TKestrune_Form::SettingsSection, "ClientsServerIP");
    const uint16_t port = PortSetting(settings, TKestrune_Form::SettingsSection, "ClientsServerPort");
    QEventLoop loop;
    bool received = false;
    TQtUdpComponent socket;
    TClientCommunicator communicator(
        socket, address, port,
        [&](const std::string& TheID, const std::string& TheMsg) {
            Clients.onReceiveClients(TheID, TheMsg);
            if (TheID == ClientBaseRequestId) {
                received = true;
                loop.quit();
            }
        },
        "");
    communicator.SendWithLengthManagement("", ClientBaseRequestId);
    QTimer::singleShot(ClientBaseWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!received) {
        M.Error("kestrune_server --tool dettes-anciennete : base clients non recue du serveur clients",
                address + ":" + std::to_string(port), "en", ClientBaseWaitMs / 1000, "s");
    }
    return received;
}

// Runs the tool on the open ledger; false when it could not.
bool RunOn(TTool Tool, TXMLDBManager& Store, const TToolOutput& Output) {
    switch (Tool) {
    case TTool::VerifBases:
        TVerifBases(Store, TKestrune_Form::LedgerFileName, Output).Run();
        return true;
    case TTool::HistoriqueSituations:
        THistoriqueSituations(Store, Output).Run();
        return true;
    case TTool::PurgeSansCode: {
        TDebts debts(Store);
        TJournalFile file;
        TLedgerJournal journal(Store, debts, file);
        return TPurgeSansCode(Store, journal, TPurgeSansCode::ToolSender, Output).Run();
    }
    case TTool::DettesAnciennete: {
        TDebts debts(Store);
        TClientBase clients(Store, debts, Output.Console, [] {});
        if (!ReceiveClientBase(clients)) {
            return false;
        }
        TDettesAnciennete(Store, debts, clients.ClientsData(), Output).Run();
        return true;
    }
    }
    return false;
}

} // namespace

int RunToolCommand(const std::vector<std::string>& Args, TToolStreams Streams) {
    const std::optional<TTool> tool = ToolNamed(Args);
    if (!tool) {
        if (Args.size() == 2 && Args[0] == "--tool") {
            Streams.Err << "outil inconnu : " << Args[1] << "\n";
        }
        WriteUsage(Streams.Err);
        return ToolWrongUse;
    }
    // Only the purge changes the ledger: it must have it to itself. The others read a copy and
    // never write it back, so they run beside a server.
    const bool changesLedger = *tool == TTool::PurgeSansCode;
    TFileLockAttempt lock;
    if (changesLedger) {
        lock = TFileLock::TryAcquire(TKestrune_Form::LedgerLockFileName);
        if (lock.HeldElsewhere) {
            // ./trace.txt belongs to the server that holds the ledger: only standard error hears of it.
            Streams.Err << "kestrune_server --tool purge-sans-code : " << TKestrune_Form::LedgerHeldMessage
                        << " ; arretez-le d'abord\n";
            return ToolCouldNotRun;
        }
    }
    TToolTrace trace(Streams.Err);
    if (changesLedger && !lock.Lock) {
        M.Error("kestrune_server --tool :", lock.Cause);
        return ToolCouldNotRun;
    }
    std::unique_ptr<TXMLDBManager> store;
    try {
        store = std::make_unique<TXMLDBManager>(TKestrune_Form::LedgerFileName,
                                                changesLedger ? TOpenMode::ReadWrite : TOpenMode::ReadOnly);
    } catch (const EXMLDBReadError& error) {
        M.Error("kestrune_server --tool :", error.what());
        return ToolCouldNotRun;
    }
    TKestruneConsole console;
    if (Streams.ShowProgress) {
        ShowProgressOn(console, Streams.Err);
    }
    // The lines wait until the tool has run: a run that fails half-way prints nothing.
    std::vector<std::string> lines;
    const TToolOutput output{.WriteLine = [&lines](const std::string& Line) { lines.push_back(Line); },
                             .Console = console,
                             .ProcessEvents = [] { QCoreApplication::processEvents(); }};
    const bool ran = RunOn(*tool, *store, output);
    if (Streams.ShowProgress) {
        Streams.Err << "\n";
    }
    if (!ran) {
        return ToolCouldNotRun;
    }
    for (const std::string& line : lines) {
        Streams.Out << line << "\n";
    }
    Streams.Out.flush();
    return ToolRan;
}
