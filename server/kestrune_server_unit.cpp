#include "kestrune_server_unit.h"

#include <QCoreApplication>

#include "backups/ledger_backups.h"
#include "journal/ledger_found_different.h"
#include "lcommunicator_unit.h"
#include "ldebug_unit.h"
#include "lfile_lock.h"
#include "lformat_unit.h"
#include "lini_manager_unit.h"
#include "lreal_path.h"
#include "ltimer.h"
#include "ltrace_unit.h"
#include "ludp_component.h"
#include "server_access_settings.h"
#include "server_parts.h"
#include "service_notify.h"
#include "tools/dettes_anciennete.h"
#include "tools/historique_situations.h"
#include "tools/purge_sans_code.h"
#include "tools/verif_bases.h"

TKestrune_Form::TKestrune_Form(TUdpFactory MakeUdp) : fMakeUdp(std::move(MakeUdp)) {
    if (!fMakeUdp) {
        fMakeUdp = [] { return std::make_unique<TQtUdpComponent>(); };
    }
}

TKestrune_Form::~TKestrune_Form() = default;

TFileLockAttempt TKestrune_Form::LockLedger() {
    return TFileLock::TryAcquire(RealFolderOf(LedgerFileName));
}

void TKestrune_Form::FormCreate() {
    TFileLockAttempt lock = LockLedger();
    if (lock.HeldElsewhere) {
        throw ELedgerHeld(LedgerHeldMessage);
    }
    if (!lock.Lock) {
        throw EStartupError(lock.Cause);
    }
    fLedgerLock = std::move(lock.Lock);
    DM.Create("Kestrune Server", "127.0.0.1", 1111);
    try {
        fParts = std::make_unique<TServerParts>(LedgerFileName, Console, [this] { RequestClientBase(); });
    } catch (const EXMLDBReadError& error) {
        throw EStartupError(error.what());
    }
    fSettings = std::make_unique<TIniManager>(SettingsFileName);
    // The file as read, before the first save puts it in the store's layout; then a backup before the
    // first save of each day.
    fParts->Backups.SetKeptDays(KeptBackupDays(*fSettings));
    CheckLedgerAgainstJournal(LedgerFileName, fParts->JournalFile, TServerParts::BackupSender);
    fParts->Backups.Take();
    fParts->PaiementsXMLDBMgr.SetBeforeWrite(
        [&parts = *fParts] { parts.Backups.TakeOncePerDay(parts.PaiementsXMLDBMgr); });
    // The first save puts the file in the store's layout. On a large ledger it takes a moment, even
    // when it only finds the file already so: it runs beside the first answers and the client grid.
    fParts->PaiementsXMLDBMgr.SaveInBackground();
    Console.Label1 = {"Base Clients non chargée", clRed};
    Console.Label2 = {"Date du lancement : " + DateTimeToStr(Now()), clDefault};
    Console.Changed();
    fParts->RelanceSettings.Read(*fSettings);
    TServerAccess access = ReadServerAccess(*fSettings, SettingsSection);
    if (access.Workstations.AdmitsEveryone()) {
        // Once the loop runs, so that it reaches the trace.
        QTimer::singleShot(
            0, [] { M.Warning("PostesAutorises absent ou vide : le serveur repond a toute adresse"); });
    }

    Kestrune_UDP = fMakeUdp();
    KestruneComm = std::make_unique<TServerCommunicator>(
        *Kestrune_UDP, PortSetting(*fSettings, SettingsSection, "ComptaServerPort"),
        [this](const std::string& Id, const std::string& Msg, const std::string& Ip, uint16_t Port) {
            return onReceiveKestrune(Id, Msg, Ip, Port);
        },
        std::move(access));
    KestruneComm->Refused().OnRefused = [this] { ShowRefusedCount(); };
    fParts->Dispatcher.ServeBeside(
        {.Reply = [this](const std::string& Reply, const std::string& Id,
                         const TUdpPeer& To) { KestruneComm->SendWithLengthManagement(Reply, Id, To); },
         .TakeArrived = [this] { Kestrune_UDP->ReceivePending(); }});

    Clients_UDP = fMakeUdp();
    ClientsComm = std::make_unique<TClientCommunicator>(
        *Clients_UDP, fSettings->Get(SettingsSection, "ClientsServerIP"),
        PortSetting(*fSettings, SettingsSection, "ClientsServerPort"),
        [this](const std::string& Id, const std::string& Msg) { onReceiveClients(Id, Msg); }, "");
    ClientsComm->Refused().OnRefused = [this] { ShowRefusedCount(); };
    ShowRefusedCount();
    RequestClientBase();
    NotifyReadyOnceListening();

    StartTimer(Timer1, SaveInterval, [this] { Timer1Timer(); });
    // A burst of requests rewrites the request log file once; the close writes what still waits.
    Console.DeferLogSaves(true);
}

void TKestrune_Form::NotifyReadyOnceListening() {
    if (KestruneComm->IsConnected()) {
        NotifyServiceReady();
        return;
    }
    // The port may still be held for a moment (a server stopping): ready once the retry listens.
    StartTimer(fReadyTimer, TServerCommunicator::ConnexionInterval, [this] {
        if (KestruneComm->IsConnected()) {
            fReadyTimer.stop();
            NotifyServiceReady();
        }
    });
}

bool TKestrune_Form::FormClose() {
    NotifyServiceStopping();
    Timer1.stop();
    // The door closes first: nothing that arrives from now on, nor anything waiting, reaches the
    // ledger. The change being saved is finished, journaled and answered, its reply out of the
    // socket even behind a long one, before the final save.
    if (KestruneComm) {
        KestruneComm->StopTakingIn();
    }
    if (fParts) {
        fParts->Dispatcher.Close();
    }
    if (KestruneComm) {
        KestruneComm->Flush();
    }
    const bool saved = !fParts || fParts->PaiementsXMLDBMgr.EnsureSaved();
    Console.DeferLogSaves(false);
    return saved;
}

std::string TKestrune_Form::LedgerSaveFailure() const {
    return fParts ? fParts->PaiementsXMLDBMgr.LastSaveFailure() : "";
}

void TKestrune_Form::Timer1Timer() {
    // Waiting for a change's save would hold the loop; the next minute comes soon enough.
    if (fParts->Dispatcher.SavingChange()) {
        return;
    }
    fParts->PaiementsXMLDBMgr.EnsureSaved();
}

TToolOutput TKestrune_Form::MemoOutput() {
    return {.WriteLine = [this](const std::string& Line) { Console.AddLogLine(Line); },
            .Console = Console,
            .ProcessEvents = [] { QCoreApplication::processEvents(); }};
}

TToolOutput TKestrune_Form::TraceOutput() {
    TToolOutput output = MemoOutput();
    output.WriteLine = [](const std::string& Line) { M.Mess(Line); };
    return output;
}

// The operator's tools run as a workstation's long request does: the others' short reads are
// answered meanwhile, and their other requests wait for the tool's end.
void TKestrune_Form::Button1Click() {
    fParts->Dispatcher.RunGivingWay([this] {
        TPurgeSansCode(fParts->PaiementsXMLDBMgr, fParts->Journal, fParts->Backups,
                       TPurgeSansCode::OperatorSender, MemoOutput())
            .Run();
    });
}

void TKestrune_Form::Button2Click() {
    fParts->Dispatcher.RunGivingWay([this] {
        TDettesAnciennete(fParts->PaiementsXMLDBMgr, fParts->Debts, fParts->Clients.ClientsData(),
                          TraceOutput())
            .Run();
    });
}

void TKestrune_Form::Button3Click() {
    fParts->Dispatcher.RunGivingWay(
        [this] { TVerifBases(fParts->PaiementsXMLDBMgr, LedgerFileName, MemoOutput()).Run(); });
}

THistoriqueSituations TKestrune_Form::Button4Click() {
    THistoriqueSituations history(fParts->PaiementsXMLDBMgr, TraceOutput());
    fParts->Dispatcher.RunGivingWay([&history] { history.Run(); });
    return history;
}

TAgedBalance TKestrune_Form::BalanceAgeeClick() {
    TAgedBalance balance;
    fParts->Dispatcher.RunGivingWay([&] { balance = fParts->BalanceAgee.Build(Now()); });
    return balance;
}

void TKestrune_Form::Button5Click() {
    Console.RichMemo1.AddLine("TEST");
    Console.Changed();
}

void TKestrune_Form::Button6Click() {
    Console.Kestrune_Memo.clear();
    Console.Changed();
}

std::optional<std::string> TKestrune_Form::onReceiveKestrune(const std::string& TheId,
                                                             const std::string& TheMsg,
                                                             const std::string& TheSourceIP,
                                                             uint16_t TheSourcePort) {
    return fParts->Dispatcher.onReceiveKestrune(TheId, TheMsg, TheSourceIP, TheSourcePort);
}

void TKestrune_Form::onReceiveClients(const std::string& TheID, const std::string& TheMsg) {
    fParts->Clients.onReceiveClients(TheID, TheMsg);
}

void TKestrune_Form::ShowRefusedCount() {
    Console.ShowRefused(KestruneComm->Refused().Count() + ClientsComm->Refused().Count());
}

void TKestrune_Form::RequestClientBase() {
    if (ClientsComm) {
        ClientsComm->SendWithLengthManagement("", ClientBaseRequestId);
    }
}
