#pragma once
// TKestrune_Form: the owner of the server. It creates the ledger store, both communicators, the
// periodic save and the parts that serve the requests, and wires them together; it computes nothing.
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "kestrune_console.h"
#include "reports/balance_agee.h"
#include "reports/pdf_file.h"
#include "tools/historique_situations.h"
#include "tools/pdf_batch_renderer.h"
#include "tools/tool_output.h"

class TClientCommunicator;
class TFileLock;
struct TFileLockAttempt;
class TIniManager;
class TServerCommunicator;
class TServerParts;
class TUdpComponent;
class TWebService;

// Start-up cannot go on (the ledger cannot be read); the text says why.
class EStartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another server holds the ledger of this working folder; nothing was read or written.
class ELedgerHeld : public EStartupError {
public:
    using EStartupError::EStartupError;
};

class TKestrune_Form {
public:
    using TUdpFactory = std::function<std::unique_ptr<TUdpComponent>()>;

    static constexpr const char* LedgerFileName = "./Data/Paiements.xml";
    static constexpr const char* LedgerHeldMessage =
        "./Data/Paiements.xml est deja utilise par un autre serveur lance dans ce dossier";
    static constexpr const char* SettingsFileName = "./Data/Parametres.ini";
    static constexpr const char* SettingsSection = "general";
    static constexpr int SaveInterval = 60000;

    // MakeUdp gives the two sockets; the default is a real UDP socket.
    explicit TKestrune_Form(TUdpFactory MakeUdp = nullptr);
    ~TKestrune_Form();
    TKestrune_Form(const TKestrune_Form&) = delete;
    TKestrune_Form& operator=(const TKestrune_Form&) = delete;

    // Locks and loads the ledger, reads the settings, starts serving and asks for the client base.
    // Raises ELedgerHeld when another server holds the ledger and EStartupError when it cannot be
    // read (then nothing listens) or when the workstations' port cannot be listened on.
    void FormCreate();
    // The lock on the folder where the ledger really lies (its links followed), held by the server
    // for its whole life, so that no second server nor a tool that changes the ledger works on the
    // same file at the same time, even from another folder linking to it.
    static TFileLockAttempt LockLedger();
    // The last save of the ledger, and of the request log, before the program ends; also when the
    // file was removed or changed from outside. False when the ledger could not be saved: the store
    // says why (LedgerSaveFailure).
    bool FormClose();
    std::string LedgerSaveFailure() const;
    // How the statements asked for as PDF (RELEVECLIENTPDF) are drawn, once FormCreate has run: the
    // program gives it, since the drawing needs the toolkit's fonts, which the logic does not link.
    void SetPdfRenderer(TPdfRenderer Render);
    // The minute's save, once the first save, which runs beside the first answers, is over: the
    // file holds the ledger again within a minute of being removed or changed from outside.
    void Timer1Timer();
    // The operator tools: the purge of records without code, the debts by age, the consistency
    // check, the situation history. The check and the purge write to the request log, the other
    // two to the trace.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Also gives the history, for its chart.
    THistoriqueSituations Button4Click();
    void Button5Click();
    void Button6Click();
    // The aged receivables as at now, for the window's table and chart.
    TAgedBalance BalanceAgeeClick();
    // The day's dunning run: first the clients due for a reminder, to the request log (how many), then,
    // once the operator agreed, their reminders sent through the relay of [smtp], each statement drawn
    // by RenderPdf; false when one was refused or the run could not go (the causes in the trace).
    size_t RelancesPreview();
    bool RelancesSend(const TPdfBatchRenderer& RenderPdf);

    std::optional<std::string> onReceiveKestrune(const std::string& TheId, const std::string& TheMsg,
                                                 const std::string& TheSourceIP, uint16_t TheSourcePort);
    void onReceiveClients(const std::string& TheID, const std::string& TheMsg);

    TKestruneConsole Console;

private:
    void RequestClientBase();
    // Listens for the workstations on the port and address of the settings; raises EStartupError
    // when the port cannot be bound (held by another program, reserved, an address not of this
    // machine), naming the port and the cause.
    void Listen();
    // The datagrams both sockets refused, in the console.
    void ShowRefusedCount();
    // The tools' lines to the request log, resp. to the trace; their progress to the console.
    TToolOutput MemoOutput();
    TToolOutput TraceOutput();

    TUdpFactory fMakeUdp;
    // Before the parts: the store saves on its way out, and the lock must outlive that save.
    std::unique_ptr<TFileLock> fLedgerLock;
    std::unique_ptr<TServerParts> fParts;
    std::unique_ptr<TIniManager> fSettings;
    std::unique_ptr<TUdpComponent> Kestrune_UDP;
    std::unique_ptr<TUdpComponent> Clients_UDP;
    std::unique_ptr<TServerCommunicator> KestruneComm;
    std::unique_ptr<TClientCommunicator> ClientsComm;
    // After the parts: it asks their dispatcher, so it goes first.
    std::unique_ptr<TWebService> fWeb;
    QTimer Timer1;
};
