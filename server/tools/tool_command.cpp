#include "tool_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "backup_listing.h"
#include "backups/ledger_backups.h"
#include "client_base.h"
#include "dettes.h"
#include "dettes_anciennete.h"
#include "historique_situations.h"
#include "journal/journal_file.h"
#include "journal/ledger_journal.h"
#include "journal_listing.h"
#include "kestrune_console.h"
#include "kestrune_server_unit.h"
#include "lcommunicator_unit.h"
#include "ledger/debts.h"
#include "ledger_restore.h"
#include "lfile_lock.h"
#include "lini_manager_unit.h"
#include "lprintable_line.h"
#include "ltrace_unit.h"
#include "ludp_component.h"
#include "lxmldbmanager_unit.h"
#include "mail/relance_rules.h"
#include "mail/smtp_relay.h"
#include "mail/smtp_settings.h"
#include "password_prompt.h"
#include "purge_sans_code.h"
#include "relances.h"
#include "releves_pdf.h"
#include "reports/balance_agee.h"
#include "reports/balance_agee_table.h"
#include "reports/relance_settings.h"
#include "text_table_lines.h"
#include "tool_options.h"
#include "tool_working_folder.h"
#include "user_accounts_tool.h"
#include "verif_bases.h"

namespace {

constexpr int ClientBaseWaitMs = 30000;
// The balance's code and company read from the left; its amounts line up on the right.
constexpr size_t BalanceAgeeTextColumns = 2;

// Only the purge and the restore change the ledger: they must have it to itself. The others read a
// copy and never write it back, so they run beside a server.
bool ChangesLedger(TTool Tool) {
    return Tool == TTool::PurgeSansCode || Tool == TTool::Restaurer;
}

// A sending run writes the journal and must be the only one: two runs, or a run beside the server
// (whose window sends them too), would send the same reminders twice.
bool HoldsLedger(const TToolOptions& Options) {
    return ChangesLedger(Options.Tool) || (Options.Tool == TTool::Relances && Options.Envoyer);
}

// The backups a tool takes, with the days kept that the settings give.
class TToolBackups {
public:
    TToolBackups() : fBackups(TKestrune_Form::LedgerFileName, fJournal, TPurgeSansCode::ToolSender) {
        fBackups.SetKeptDays(KeptBackupDays(TIniManager(TKestrune_Form::SettingsFileName)));
    }

    TJournalFile& Journal() { return fJournal; }
    TLedgerBackups& Backups() { return fBackups; }

private:
    TJournalFile fJournal;
    TLedgerBackups fBackups;
};

bool RunUserAccounts(const TToolOptions& Options, const TToolOutput& Output, const TToolStreams& Streams) {
    TUserAccounts accounts;
    TUserAccountsTool tool(accounts, Output, [&Streams] {
        return ReadNewPassword(Streams.In != nullptr ? *Streams.In : std::cin, Streams.Err,
                               Streams.InIsTerminal);
    });
    if (Options.Tool == TTool::Utilisateurs) {
        return tool.Lister();
    }
    if (Options.UserAction == "ajouter") {
        return tool.Ajouter(Options.UserName, *Options.Role);
    }
    return Options.UserAction == "supprimer" ? tool.Supprimer(Options.UserName)
                                             : tool.MotDePasse(Options.UserName);
}

// The tools that need no readable ledger: they read the journal, the backups or the web accounts, or
// replace the ledger.
bool RunWithoutLedger(const TToolOptions& Options, const TToolOutput& Output, const TToolStreams& Streams) {
    switch (Options.Tool) {
    case TTool::Utilisateur:
    case TTool::Utilisateurs:
        return RunUserAccounts(Options, Output, Streams);
    case TTool::Journal:
        TJournalListing(TJournalFile(), Options.Facture, Options.Client, Output).Run();
        return true;
    case TTool::Sauvegardes:
        TBackupListing(Output).Run();
        return true;
    case TTool::Restaurer: {
        TToolBackups backups;
        TLedgerRestore restore(backups.Journal(), backups.Backups(), Output);
        return Options.Moment ? restore.ToMoment(*Options.Moment,
                                                 {.Summary = Options.Resume, .UpToBreak = Options.UpToBreak})
                              : restore.FromBackup(Options.BackupFile);
    }
    default:
        return false;
    }
}

bool NeedsLedger(TTool Tool) {
    return Tool != TTool::Journal && Tool != TTool::Sauvegardes && Tool != TTool::Restaurer &&
           Tool != TTool::Utilisateur && Tool != TTool::Utilisateurs;
}

// The trace of this run, on standard error only: ./trace.txt is the server's, which may be running
// in the same folder, and its errors must not be written over.
class TToolTrace {
public:
    explicit TToolTrace(std::ostream& Err) {
        Trace_Form = &fTrace;
        M.SetNotifier([](const std::string&, const std::string&) {});
        M.SetEcho([&Err](const std::string& Line) { Err << Line << std::endl; });
        M.SetTraceFile("");
    }
    ~TToolTrace() {
        M.SetTraceFile(TMessenger::DefaultTraceFile);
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
bool ReceiveClientBase(TClientBase& Clients, const std::string& ToolName) {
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
        M.Error("kestrune_server --tool " + ToolName + " : base clients non recue du serveur clients",
                address + ":" + std::to_string(port), "en", ClientBaseWaitMs / 1000, "s");
    }
    return received;
}

// Runs Use with the debts and the client base received from the clients server; false when the
// base has not come or Use fails.
bool WithClientBase(TXMLDBManager& Store, const TToolOutput& Output, const std::string& ToolName,
                    const std::function<bool(const TDebts&, const TClientBase&)>& Use) {
    TDebts debts(Store);
    TClientBase clients(Store, debts, Output.Console, [] {});
    return ReceiveClientBase(clients, ToolName) && Use(debts, clients);
}

void WriteBalanceAgee(const TAgedBalance& Balance, bool Csv, const TToolOutput& Output) {
    // A spreadsheet reads the amounts as BALANCEAGEE writes them; people, as the statements do.
    const TTextTable table = BalanceAgeeTable(Balance, Csv ? AgedAmountText : EurosText);
    for (const std::string& line :
         Csv ? CsvLines(table, BalanceAgeeTextColumns) : AlignedLines(table, BalanceAgeeTextColumns)) {
        Output.WriteLine(line);
    }
}

// The statements' tools, with the debts and the client base.
bool RunRelevesPdf(const TToolOptions& Options, TXMLDBManager& Store, const TToolOutput& Output,
                   const TPdfBatchRenderer& RenderPdf) {
    const bool one = Options.Tool == TTool::Releve;
    return WithClientBase(Store, Output, one ? "releve" : "releves",
                          [&](const TDebts& Debts, const TClientBase& Clients) {
                              TRelevesPdf releves(Store, Debts, Clients, Output, RenderPdf);
                              return one ? releves.WriteReleve(Options.Code, Options.Pdf)
                                         : releves.WriteReleves(Options.Pays, Options.Ville, Options.Pdf);
                          });
}

// The day's dunning run: the list, the messages prepared, or sent.
bool RunRelances(const TToolOptions& Options, TXMLDBManager& Store, const TToolOutput& Output,
                 const TPdfBatchRenderer& RenderPdf) {
    const TIniManager settings(TKestrune_Form::SettingsFileName);
    TRelanceRules rules;
    if (const std::optional<std::string> wrong = ReadRelanceRules(settings, rules)) {
        M.Error("relances :", *wrong);
        return false;
    }
    TRelanceSettings letters;
    letters.Read(settings);
    std::optional<TSmtpRelay> relay;
    if (Options.Envoyer) {
        TSmtpSettings smtp;
        std::string password;
        if (const std::optional<std::string> wrong = ReadSmtpRelay(settings, smtp, password)) {
            M.Error("relances :", *wrong);
            return false;
        }
        relay.emplace(smtp, password);
    }
    TJournalFile journalFile;
    return WithClientBase(Store, Output, "relances", [&](const TDebts& Debts, const TClientBase& Clients) {
        TRelances relances(Store, Debts, Clients, letters, rules, SentRelances(journalFile.ReadAll()), Output,
                           RenderPdf);
        if (!Options.Preparer.empty()) {
            return relances.Prepare(Options.Preparer);
        }
        if (Options.Envoyer) {
            TLedgerJournal journal(Store, Debts, journalFile);
            return relances.Send([&](const std::string& From, const std::string& To,
                                     const std::string& Message) { return relay->Send(From, To, Message); },
                                 journal, TRelances::OperatorSender);
        }
        // A day asked for is taken at its last second: what was sent that day counts.
        constexpr TDateTime lastSecond = 1.0 - 1.0 / 86400;
        relances.List(Options.AsAt ? *Options.AsAt + lastSecond : Now(), Options.Csv);
        return true;
    });
}

// Runs the tool on the open ledger; false when it could not.
bool RunOn(const TToolOptions& Options, TXMLDBManager& Store, const TToolOutput& Output,
           const TToolCharts& Charts, const TPdfBatchRenderer& RenderPdf) {
    switch (Options.Tool) {
    case TTool::VerifBases:
        TVerifBases(Store, TKestrune_Form::LedgerFileName, Output).Run();
        return true;
    case TTool::HistoriqueSituations: {
        THistoriqueSituations history(Store, Output, Options.Months);
        history.Run();
        return Options.ChartFile.empty() || Charts.SituationHistory(history, Options.ChartFile);
    }
    case TTool::DettesAnciennete:
        return WithClientBase(Store, Output, "dettes-anciennete",
                              [&](const TDebts& Debts, const TClientBase& Clients) {
                                  TDettesAnciennete(Store, Debts, Clients.ClientsData(), Output).Run();
                                  return true;
                              });
    case TTool::BalanceAgee:
        return WithClientBase(
            Store, Output, "balance-agee", [&](const TDebts& Debts, const TClientBase& Clients) {
                const TAgedBalance balance =
                    TBalanceAgee(Store, Debts, Clients).Build(Options.AsAt.value_or(Now()));
                WriteBalanceAgee(balance, Options.Csv, Output);
                return Options.ChartFile.empty() || Charts.AgedBalance(balance, Options.ChartFile);
            });
    case TTool::PurgeSansCode: {
        TDebts debts(Store);
        TToolBackups backups;
        TLedgerJournal journal(Store, debts, backups.Journal());
        return TPurgeSansCode(Store, journal, backups.Backups(), TPurgeSansCode::ToolSender, Output).Run();
    }
    case TTool::Releve:
    case TTool::Releves:
        return RunRelevesPdf(Options, Store, Output, RenderPdf);
    case TTool::Dettes:
        return WithClientBase(Store, Output, "dettes", [&](const TDebts& Debts, const TClientBase& Clients) {
            TDettes(Store, Debts, Clients, Output).Run(Options.Csv);
            return true;
        });
    case TTool::Relances:
        return RunRelances(Options, Store, Output, RenderPdf);
    default: // runs without the ledger
        break;
    }
    return false;
}

// Writes the tool's lines, each one line whatever text it quotes; false, with the cause in the
// trace, when standard output did not take them all (a full disk): the script that runs the tool
// must not take a part for the whole.
bool WriteLines(const std::vector<std::string>& Lines, std::ostream& Out) {
    errno = 0;
    for (const std::string& line : Lines) {
        Out << PrintableLine(line) << "\n";
    }
    Out.flush();
    if (Out) {
        return true;
    }
    M.Error("kestrune_server --tool : ecriture incomplete sur la sortie standard :",
            errno != 0 ? std::strerror(errno) : "flux en erreur");
    return false;
}

// Opens the ledger, only to read it unless the tool changes it, and runs the tool on it.
bool RunOnLedger(const TToolOptions& Options, const TToolOutput& Output, const TToolCharts& Charts,
                 const TPdfBatchRenderer& RenderPdf) {
    std::unique_ptr<TXMLDBManager> store;
    try {
        store = std::make_unique<TXMLDBManager>(TKestrune_Form::LedgerFileName, ChangesLedger(Options.Tool)
                                                                                    ? TOpenMode::ReadWrite
                                                                                    : TOpenMode::ReadOnly);
    } catch (const EXMLDBReadError& error) {
        M.Error("kestrune_server --tool :", error.what());
        return false;
    }
    return RunOn(Options, *store, Output, Charts, RenderPdf);
}

} // namespace

int RunToolCommand(const std::vector<std::string>& Args, TToolStreams Streams, const TToolCharts& Charts,
                   const TPdfBatchRenderer& RenderPdf) {
    const TToolCommandLine commandLine = ParseToolCommandLine(Args);
    if (!commandLine.Options) {
        if (!commandLine.Error.empty()) {
            Streams.Err << PrintableLine(commandLine.Error) << "\n";
        }
        WriteToolUsage(Streams.Err);
        return ToolWrongUse;
    }
    const TToolOptions& options = *commandLine.Options;
    if (!InWorkingFolder(ToolName(options.Tool), Streams.Err) ||
        (ChangesLedger(options.Tool) && !RunAsWorkingFolderOwner(Args, Streams.Err))) {
        return ToolCouldNotRun;
    }
    TFileLockAttempt lock;
    if (HoldsLedger(options)) {
        lock = TKestrune_Form::LockLedger();
        if (lock.HeldElsewhere) {
            // ./trace.txt belongs to the server that holds the ledger: only standard error hears of it.
            Streams.Err << "kestrune_server --tool " << ToolName(options.Tool) << " : "
                        << TKestrune_Form::LedgerHeldMessage << " ; arretez-le d'abord\n";
            return ToolCouldNotRun;
        }
    }
    TToolTrace trace(Streams.Err);
    if (HoldsLedger(options) && !lock.Lock) {
        M.Error("kestrune_server --tool :", lock.Cause);
        return ToolCouldNotRun;
    }
    TKestruneConsole console;
    if (Streams.ShowProgress) {
        ShowProgressOn(console, Streams.Err);
    }
    // The lines wait until the tool has run: a run that fails half-way prints nothing. A sending run
    // says what it sent as it goes: what went out cannot be taken back, and must be told even when
    // a later message stops the run.
    std::vector<std::string> lines;
    const bool saysAsItGoes = options.Tool == TTool::Relances && options.Envoyer;
    const TToolOutput output{.WriteLine =
                                 [&lines, &Streams, saysAsItGoes](const std::string& Line) {
                                     if (saysAsItGoes) {
                                         Streams.Out << PrintableLine(Line) << std::endl;
                                     } else {
                                         lines.push_back(Line);
                                     }
                                 },
                             .Console = console,
                             .ProcessEvents = [] { QCoreApplication::processEvents(); },
                             .WriteProgress =
                                 [&Streams](const std::string& Line) {
                                     // On its own line, after the counter a terminal shows.
                                     Streams.Err << (Streams.ShowProgress ? "\n" : "") << Line << std::endl;
                                 }};
    // The journal and the backups may be read while the ledger is unreadable, or held by a server.
    const bool ran = NeedsLedger(options.Tool) ? RunOnLedger(options, output, Charts, RenderPdf)
                                               : RunWithoutLedger(options, output, Streams);
    if (Streams.ShowProgress) {
        Streams.Err << "\n";
    }
    if (!ran) {
        return ToolCouldNotRun;
    }
    return WriteLines(lines, Streams.Out) ? ToolRan : ToolCouldNotRun;
}
