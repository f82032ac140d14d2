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
#include "mail/relance_rules.h"
#include "mail/smtp_relay.h"
#include "mail/smtp_settings.h"
#include "server_access_settings.h"
#include "server_parts.h"
#include "service_notify.h"
#include "tools/dettes_anciennete.h"
#include "tools/historique_situations.h"
#include "tools/purge_sans_code.h"
#include "tools/relances.h"
#include "tools/verif_bases.h"
#include "web/web_service.h"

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
    // The first lookup by key indexes every key of the ledger in one walk, hundreds of milliseconds
    // at 90 000 invoices: done now, before anything is answered, so that it holds no workstation's
    // first request.
    fParts->PaiementsXMLDBMgr.ElementsWithAttribute("client", "code", "0000");
    fSettings = std::make_unique<TIniManager>(SettingsFileName);
    fParts->RelanceSettings.Read(*fSettings);
    Listen();
    // The file as read, before the first save puts it in the store's layout; then a backup before the
    // first save of each day. Taken once the port is ours: a server that cannot start takes none.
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

    Clients_UDP = fMakeUdp();
    ClientsComm = std::make_unique<TClientCommunicator>(
        *Clients_UDP, fSettings->Get(SettingsSection, "ClientsServerIP"),
        PortSetting(*fSettings, SettingsSection, "ClientsServerPort"),
        [this](const std::string& Id, const std::string& Msg) { onReceiveClients(Id, Msg); }, "");
    ClientsComm->Refused().OnRefused = [this] { ShowRefusedCount(); };
    ShowRefusedCount();
    RequestClientBase();
    fWeb = StartWebService(ReadWebSettings(*fSettings), fParts->Dispatcher, fParts->Commands);
    NotifyServiceReady();

    StartTimer(Timer1, SaveInterval, [this] { Timer1Timer(); });
    // A burst of requests rewrites the request log file once; the close writes what still waits.
    Console.DeferLogSaves(true);
}

void TKestrune_Form::Listen() {
    TServerAccess access = ReadServerAccess(*fSettings, SettingsSection);
    if (access.Workstations.AdmitsEveryone()) {
        M.Warning("PostesAutorises absent ou vide : le serveur repond a toute adresse");
    }
    const uint16_t port = PortSetting(*fSettings, SettingsSection, "ComptaServerPort");
    const std::string where = access.ListenAddress + ":" + std::to_string(port);
    Kestrune_UDP = fMakeUdp();
    KestruneComm = std::make_unique<TServerCommunicator>(
        *Kestrune_UDP, port,
        [this](const std::string& Id, const std::string& Msg, const std::string& Ip, uint16_t Port) {
            return onReceiveKestrune(Id, Msg, Ip, Port);
        },
        std::move(access));
    // A server that does not listen is of no use to anyone: it ends at once, saying why, and the
    // service manager starts it again later, rather than one that looks started and never answers.
    if (!KestruneComm->IsConnected()) {
        throw EStartupError("ecoute impossible sur le port UDP " + where +
                            " (ComptaServerPort) : " + Kestrune_UDP->ListenFailure());
    }
    KestruneComm->Refused().OnRefused = [this] { ShowRefusedCount(); };
    fParts->Dispatcher.ServeBeside(
        {.Reply = [this](const std::string& Reply, const std::string& Id,
                         const TUdpPeer& To) { KestruneComm->SendWithLengthManagement(Reply, Id, To); },
         .TakeArrived = [this] { Kestrune_UDP->ReceivePending(); }});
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

void TKestrune_Form::SetPdfRenderer(TPdfRenderer Render) {
    fParts->RenderPdf = std::move(Render);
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

size_t TKestrune_Form::RelancesPreview() {
    TRelanceRules rules;
    if (const std::optional<std::string> wrong = ReadRelanceRules(*fSettings, rules)) {
        M.Error("relances :", *wrong);
        return 0;
    }
    size_t due = 0;
    fParts->Dispatcher.RunGivingWay([&] {
        due = TRelances(fParts->PaiementsXMLDBMgr, fParts->Debts, fParts->Clients, fParts->RelanceSettings,
                        rules, SentRelances(fParts->JournalFile.ReadAll()), MemoOutput(), nullptr)
                  .List(Now(), false);
    });
    return due;
}

bool TKestrune_Form::RelancesSend(const TPdfBatchRenderer& RenderPdf) {
    TRelanceRules rules;
    TSmtpSettings smtp;
    std::string password;
    std::optional<std::string> wrong = ReadRelanceRules(*fSettings, rules);
    if (!wrong) {
        wrong = ReadSmtpRelay(*fSettings, smtp, password);
    }
    if (wrong) {
        M.Error("relances :", *wrong);
        return false;
    }
    TSmtpRelay relay(smtp, password);
    bool sent = false;
    fParts->Dispatcher.RunGivingWay([&] {
        sent = TRelances(fParts->PaiementsXMLDBMgr, fParts->Debts, fParts->Clients, fParts->RelanceSettings,
                         rules, SentRelances(fParts->JournalFile.ReadAll()), MemoOutput(), RenderPdf)
                   .Send([&relay](const std::string& From, const std::string& To,
                                  const std::string& Message) { return relay.Send(From, To, Message); },
                         fParts->Journal, TRelances::OperatorSender);
    });
    return sent;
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
