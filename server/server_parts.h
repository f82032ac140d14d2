#pragma once
// The parts that serve the workstations' requests over one ledger, wired together: the store, the
// debts, the client base and grid, the notes, the invoice grids, the ledger changes, the journal of
// changes and the dispatcher with its command table. The owner adds the sockets and the timers
// around them.
#include <functional>
#include <string>

#include "backups/ledger_backups.h"
#include "client_base.h"
#include "journal/journal_file.h"
#include "journal/ledger_journal.h"
#include "ledger/client_notes.h"
#include "ledger/debts.h"
#include "ledger/invoice_grids.h"
#include "ledger/ledger_mutations.h"
#include "lxmldbmanager_unit.h"
#include "reports/balance_agee.h"
#include "reports/bequille.h"
#include "reports/data_relance_client.h"
#include "reports/data_resume_paiements.h"
#include "reports/factures_echues_une_semaine.h"
#include "reports/factures_par_echeance.h"
#include "reports/pdf_file.h"
#include "reports/relance_settings.h"
#include "reports/releve_client.h"
#include "reports/releve_pays_ville.h"
#include "reports/situations.h"
#include "request_dispatcher.h"

class TKestruneConsole;

class TServerParts {
public:
    // Who takes the server's backups, as their journal lines name it.
    static constexpr const char* BackupSender = "serveur";

    // Loads the ledger: raises EXMLDBReadError when it cannot be read. RequestClientBase asks the
    // clients server for the base again.
    TServerParts(const std::string& LedgerFileName, TKestruneConsole& Console,
                 std::function<void()> RequestClientBase);
    TServerParts(const TServerParts&) = delete;
    TServerParts& operator=(const TServerParts&) = delete;

    // Before the store, which may take a backup as it saves on its way out.
    TJournalFile JournalFile;
    TLedgerBackups Backups;
    TXMLDBManager PaiementsXMLDBMgr;
    // The one buffer every printable report is composed in.
    TBequille Bequille;
    TDebts Debts;
    TClientNotes Notes;
    TClientBase Clients;
    TInvoiceGrids Grids;
    TLedgerMutations Mutations;
    TReleveClient ReleveClient;
    TRelevePaysVille RelevePaysVille;
    TFacturesEchuesUneSemaine FacturesEchuesUneSemaine;
    TFacturesParEcheance FacturesParEcheance;
    TSituations Situations;
    // The operator's texts of the e-mails to clients; the owner reads them from the settings.
    TRelanceSettings RelanceSettings;
    TDataRelanceClient DataRelanceClient;
    TDataResumePaiements DataResumePaiements;
    TBalanceAgee BalanceAgee;
    TLedgerJournal Journal;
    // Draws a statement as PDF (RELEVECLIENTPDF): set by the program, which links the toolkit's
    // drawing; none in one that cannot draw.
    TPdfRenderer RenderPdf;
    // The commands of the workstations, as the dispatcher runs them: also what replays the journal.
    std::vector<TCommand> Commands;
    TRequestDispatcher Dispatcher;
    // Told of each client whose grid row a ledger change refreshed, after the refresh.
    std::function<void(const std::string& ClientCode)> OnClientRowRefreshed;

private:
    void RefreshClientRow(const std::string& ClientCode);
};
