/*
 * Finds the clients whose overdue invoices call for a reminder, then lists them, writes their
 * messages as files or sends them. DueClients makes the selection from the debts and the reminders
 * already sent, which SentRelances gathers from journal lines. Prepare and Send both pass that
 * selection to ForEachMessage, which builds the messages batch by batch and gives each to a
 * callback. They differ in when work becomes final: Prepare writes a batch at a time, Send
 * journals each message as soon as the relay accepts it.
 */
#include "relances.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "client_base.h"
#include "journal/journal_line.h"
#include "journal/ledger_journal.h"
#include "kestrune_console.h"
#include "latomic_file.h"
#include "ledger/debt_snapshot.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "ltypes_unit.h"
#include "mail/client_account.h"
#include "mail/mime_message.h"
#include "mail/relance_message.h"
#include "reports/report_columns.h"
#include "safe_file_name.h"
#include "text_table_lines.h"

namespace {

// Code and company come from outside; the figures are ours.
constexpr size_t TextColumns = 2;

// The code comes from outside, so it goes through SafeFileName before it becomes part of a path.
std::string EmlIn(const std::string& Folder, const std::string& Code) {
    return (std::filesystem::path(Folder) / (SafeFileName(Code) + ".eml")).string();
}

} // namespace

// Lines that do not parse and entries that are no reminder are passed over. Each client's
// reminders keep the order of the journal lines.
TSentRelances SentRelances(const std::vector<std::string>& JournalLines) {
    TSentRelances sent;
    for (const std::string& line : JournalLines) {
        const std::optional<TJournalEntry> entry = ParseJournalLine(line);
        if (!entry) {
            continue;
        }
        if (const std::optional<TSentRelance> relance = SentRelanceOf(*entry)) {
            sent[entry->Client].push_back(*relance);
        }
    }
    return sent;
}

// fReleveClient takes its console from fOutput, because Output has been moved from by then.
TRelances::TRelances(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                     const TRelanceSettings& Letters, TRelanceRules Rules, TSentRelances Sent,
                     TToolOutput Output, TPdfBatchRenderer Render)
    : fStore(Store), fDebts(Debts), fClients(Clients), fRules(std::move(Rules)), fSent(std::move(Sent)),
      fOutput(std::move(Output)), fRender(std::move(Render)), fLetters(Store, Debts, Clients, Letters),
      fReleveClient(Store, Debts, Clients, fBequille, fOutput.Console) {}

std::vector<TRelances::TDueClient> TRelances::DueClients(TDateTime Now) const {
    const TListOfPairOfStrings& clients = fClients.ClientsData();
    // One snapshot serves the whole selection, for the test on the debt as well as for the
    // accounts read below.
    const TDebtSnapshot debts(fStore, fDebts);
    // Stands in for a client without reminders, so that the lookup in fSent neither adds an entry
    // nor copies a list.
    static const std::vector<TSentRelance> none;
    std::vector<TDueClient> due;
    fOutput.Console.SetProgressMax(clients.GetCount());
    for (int i = 0; i < clients.GetCount(); ++i) {
        fOutput.Console.SetProgress(i);
        const TPairOfStrings& client = *clients.GetItem(i);
        // Only a client that owes can be overdue: most are passed over without reading their invoices.
        if (debts.DetteClient(client.Key) <= TMoney()) {
            continue;
        }
        const auto sent = fSent.find(client.Key);
        TRelanceState state = RelanceStateOf(ReadClientAccount(fStore, debts, client.Key),
                                             sent == fSent.end() ? none : sent->second, fRules, Now);
        if (state.Due) {
            due.push_back({.Code = client.Key,
                           .Societe = SM.GetField(client.Value, 1, ';'),
                           .State = std::move(state)});
        }
    }
    return due;
}

// The first row holds the titles. A missing date gives an empty cell, so every row keeps six
// columns.
std::vector<std::vector<std::string>> TRelances::Table(const std::vector<TDueClient>& Due) {
    std::vector<std::vector<std::string>> table = {
        {"Code", "Societe", "Niveau", "Montant echu", "Plus ancienne echeance", "Derniere relance"}};
    for (const TDueClient& client : Due) {
        const TRelanceState& state = client.State;
        table.push_back({client.Code, client.Societe, std::to_string(state.Level),
                         EurosText(state.OverdueAmount),
                         state.OldestEcheance ? DateToStr(*state.OldestEcheance) : "",
                         state.LastSent ? DateToStr(state.LastSent->Stamp) : ""});
    }
    return table;
}

size_t TRelances::List(TDateTime Now, bool Csv) {
    const std::vector<TDueClient> due = DueClients(Now);
    const std::vector<std::vector<std::string>> table = Table(due);
    for (const std::string& line : Csv ? CsvLines(table, TextColumns) : AlignedLines(table, TextColumns)) {
        fOutput.WriteLine(line);
    }
    // Counts clients, not lines: the title row is left out.
    return due.size();
}

// Use receives each message with its text, and EndOfBatch follows once a batch has been gone
// through. Either one stops the walk by returning false, and EndOfBatch is not called for a batch
// that Use broke off. Clients left out for want of a letter, a valid address or a statement do not
// make the result false.
bool TRelances::ForEachMessage(
    const std::vector<TDueClient>& Due, TDateTime Now,
    const std::function<bool(const TDueClient&, const TMimeMessage&, const std::string&)>& Use,
    const std::function<bool()>& EndOfBatch) {
    fOutput.Console.SetProgressMax(static_cast<int>(Due.size()));
    for (size_t first = 0; first < Due.size(); first += BatchSize) {
        // The last batch may be short: 45 clients with a BatchSize of 20 would give 0 to 19, 20 to
        // 39 and 40 to 44.
        const size_t last = std::min(Due.size(), first + BatchSize);
        // These three lists run in step, and the PDFs are matched to them by index. Nothing is
        // added until a client has passed every test, or a statement would end up in another
        // client's message. The pointers lead into Due, which must stay unchanged during the walk.
        std::vector<const TDueClient*> clients;
        std::vector<TRelanceLetter> letters;
        std::vector<TRichDocument> releves;
        for (size_t i = first; i < last; ++i) {
            const TDueClient& client = Due[i];
            std::optional<TRelanceLetter> letter = fLetters.RelanceLetter(client.Code);
            if (!letter) {
                continue;
            }
            if (!SM.IsAnEmailAddress(letter->Mail)) {
                M.Warning("relances : pas de message pour le client", client.Code,
                          ": adresse e-mail refusee :", letter->Mail);
                continue;
            }
            std::optional<TRichDocument> releve = fReleveClient.ReleveClientDocument(client.Code);
            if (!releve) {
                continue;
            }
            clients.push_back(&client);
            letters.push_back(std::move(*letter));
            releves.push_back(std::move(*releve));
        }
        // The whole batch is drawn in one call, which must return one PDF per document in the same
        // order. A batch with no statement skips the renderer; a failed drawing ends the walk
        // before any message of this batch is used.
        const std::optional<std::vector<std::string>> pdfs =
            releves.empty() ? std::vector<std::string>() : fRender(releves);
        if (!pdfs) {
            M.Error("relances : les releves PDF n'ont pas pu etre dessines");
            return false;
        }
        for (size_t i = 0; i < clients.size(); ++i) {
            const TDueClient& client = *clients[i];
            const TMimeMessage message = RelanceMessage({.ClientCode = client.Code,
                                                         .Societe = client.Societe,
                                                         .Level = client.State.Level,
                                                         .Letter = letters[i],
                                                         .RelevePdf = (*pdfs)[i],
                                                         .Rib = RibPdf(letters[i].Banque),
                                                         .Date = Now},
                                                        fRules);
            if (!Use(client, message, MimeText(message, RandomBoundary()))) {
                return false;
            }
        }
        if (!EndOfBatch()) {
            return false;
        }
        // Progress counts the clients gone through, including those left out.
        fOutput.Console.SetProgress(static_cast<int>(last));
        fOutput.ProcessEvents();
    }
    return true;
}

bool TRelances::Prepare(const std::string& Folder) {
    std::error_code error;
    // A folder that already exists is no error.
    std::filesystem::create_directories(Folder, error);
    if (error) {
        M.Error("relances : dossier impossible a creer :", Folder, ":", error.message());
        return false;
    }
    // Taken once, so that the selection and the date in every message agree even if the run is
    // long.
    const TDateTime now = Now();
    size_t written = 0;
    // Both lists fill during a batch and are emptied at its end. The lines wait there so that a
    // client is announced only once its file is written.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> lines;
    const bool ran = ForEachMessage(
        DueClients(now), now,
        [&](const TDueClient& Client, const TMimeMessage& Message, const std::string& Text) {
            files.emplace_back(EmlIn(Folder, Client.Code), Text);
            lines.push_back(TMessenger::Join(Client.Code, "niveau", Client.State.Level, Message.To));
            return true;
        },
        [&] {
            // A batch's files are flushed to the disk together: one flush per file would cost more
            // than all the rest of the run.
            std::string cause;
            // A failure stops the run, but the files of earlier batches stay in the folder.
            const bool batchWritten = WriteFilesAtomically(files, cause);
            if (!batchWritten) {
                M.Error("relances : messages non ecrits :", cause);
            } else {
                for (const std::string& line : lines) {
                    fOutput.WriteLine(line);
                }
                written += files.size();
            }
            files.clear();
            lines.clear();
            return batchWritten;
        });
    if (ran) {
        fOutput.WriteLine(std::to_string(written) + " messages prets");
    }
    return ran;
}

// True only when the walk reached its end and the relay refused nothing. No EndOfBatch is given,
// since each message is settled on its own.
bool TRelances::Send(const TSend& Send, TLedgerJournal& Journal, const std::string& Sender) {
    const TDateTime now = Now();
    size_t sent = 0;
    size_t refused = 0;
    const bool ran = ForEachMessage(
        DueClients(now), now,
        [&](const TDueClient& Client, const TMimeMessage& Message, const std::string& Text) {
            const TRelayAnswer answer = Send(Message.From, Message.To, Text);
            // A message may take the relay a while: the workstations are served between two.
            fOutput.ProcessEvents();
            if (!answer.Accepted) {
                M.Error("relances : le relais a refuse le message du client", Client.Code, "a", Message.To,
                        ":", answer.Words);
                ++refused;
                // A refusal concerns one client, so the walk goes on; it is counted and makes the
                // final result false. It is not journalled, so the client does not pass for
                // reminded.
                return true;
            }
            // Remembered before the next goes: a run stopped now must not send this one again.
            if (!Journal.RecordRelance(
                    Sender, Client.Code,
                    RelanceJournalMessage(Client.State.Level, Message.MessageId, Client.State.Overdue),
                    RelanceJournalState(Client.State.Level))) {
                M.Error("relances : relance envoyee au client", Client.Code,
                        "mais non inscrite au journal : la tournee s'arrete");
                // Going on would send more messages that might leave no trace either, so this
                // failure ends the walk, unlike a refusal.
                return false;
            }
            fOutput.WriteLine(
                TMessenger::Join(Client.Code, "niveau", Client.State.Level, "envoye a", Message.To));
            ++sent;
            return true;
        });
    if (!ran) {
        return false;
    }
    fOutput.WriteLine(std::to_string(sent) + " relances envoyees, " + std::to_string(refused) + " refusees");
    if (refused > 0) {
        M.Error("relances :", refused, "message(s) refuse(s) par le relais");
    }
    return refused == 0;
}
