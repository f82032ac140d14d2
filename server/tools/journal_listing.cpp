#include "journal_listing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "journal/ledger_found_different.h"
#include "ledger/ledger_paths.h"
#include "ledger_restore.h"

bool JournalEntryConcerns(const TJournalEntry& Entry, const std::string& Facture, const std::string& Client) {
    if (!Facture.empty() && Entry.Facture != Facture) {
        return false;
    }
    // An invoice that several clients held at the time names them all.
    const std::vector<std::string> clients = LedgerFields(Entry.Client);
    return Client.empty() || std::find(clients.begin(), clients.end(), Client) != clients.end();
}

namespace {

// A restore, or a file found changed from outside, changes any invoice and any client: a listing of
// one shows them in their place, so that a state that jumps is explained.
bool ConcernsTheWholeLedger(const TJournalEntry& Entry) {
    return Entry.Command == TLedgerRestore::JournalCommand || Entry.Command == FoundDifferentCommand;
}

} // namespace

TJournalListing::TJournalListing(const TJournalFile& File, std::string Facture, std::string Client,
                                 TToolOutput Output)
    : fFile(File), fFacture(std::move(Facture)), fClient(std::move(Client)), fOutput(std::move(Output)) {}

void TJournalListing::Run() {
    const bool everything = fFacture.empty() && fClient.empty();
    for (const std::string& line : fFile.ReadAll()) {
        // A line the journal did not write names nothing, so only the whole journal shows it.
        const std::optional<TJournalEntry> entry = ParseJournalLine(line);
        if (everything ||
            (entry && (ConcernsTheWholeLedger(*entry) || JournalEntryConcerns(*entry, fFacture, fClient)))) {
            fOutput.WriteLine(line);
        }
    }
}
