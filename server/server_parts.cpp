/*
 * Wires the parts over one store: each gets references to the parts it reads from, and the command
 * table built over them is handed to the dispatcher. The members are built in the order the header
 * declares them, whatever the order written here, so a part must be declared after those its
 * constructor uses.
 */
#include "server_parts.h"

#include "command_table.h"

// Both lambdas capture this and may run only once construction has ended: OnClientRowRefreshed,
// which they reach through RefreshClientRow, is declared after the dispatcher and does not exist
// before.
TServerParts::TServerParts(const std::string& LedgerFileName, TKestruneConsole& Console,
                           std::function<void()> RequestClientBase)
    : Backups(LedgerFileName, JournalFile, BackupSender), PaiementsXMLDBMgr(LedgerFileName),
      Debts(PaiementsXMLDBMgr), Notes(PaiementsXMLDBMgr),
      Clients(PaiementsXMLDBMgr, Debts, Console, std::move(RequestClientBase)),
      Grids(PaiementsXMLDBMgr, Debts),
      Mutations(PaiementsXMLDBMgr, Debts,
                [this](const std::string& ClientCode) { RefreshClientRow(ClientCode); }),
      ReleveClient(PaiementsXMLDBMgr, Debts, Clients, Bequille, Console),
      RelevePaysVille(PaiementsXMLDBMgr, Debts, Clients, Bequille, Console),
      FacturesEchuesUneSemaine(PaiementsXMLDBMgr, Debts, Bequille, Console),
      FacturesParEcheance(PaiementsXMLDBMgr, Debts, Console), Situations(PaiementsXMLDBMgr, Debts, Console),
      DataRelanceClient(PaiementsXMLDBMgr, Debts, Clients, RelanceSettings),
      DataResumePaiements(PaiementsXMLDBMgr, Debts, Clients, RelanceSettings),
      BalanceAgee(PaiementsXMLDBMgr, Debts, Clients), Journal(PaiementsXMLDBMgr, Debts, JournalFile),
      Commands(
          BuildCommandTable({Clients, Debts, Notes, Grids, Mutations, ReleveClient, RelevePaysVille,
                             FacturesEchuesUneSemaine, FacturesParEcheance, Situations, DataRelanceClient,
                             DataResumePaiements, BalanceAgee, RenderPdf, JournalFile})),
      Dispatcher(PaiementsXMLDBMgr, Console, Journal, Commands,
                 [this](const std::string& ClientCode) { RefreshClientRow(ClientCode); }) {}

// The row is updated first, so that the listener finds it current.
void TServerParts::RefreshClientRow(const std::string& ClientCode) {
    Clients.UpdateClientGrid(ClientCode);
    if (OnClientRowRefreshed) {
        OnClientRowRefreshed(ClientCode);
    }
}
