#pragma once
// `relances`: the day's dunning run. Lists the clients due for a reminder (as at today, or a given
// day), writes each one's message ready to send (CODE.eml), or sends them through the mail relay,
// recording each reminder in the journal of changes once the relay accepted it, before the next.
// The window's button and `--tool` run the same class.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lformat_unit.h"
#include "mail/relance_level.h"
#include "mail/relance_rules.h"
#include "mail/smtp_relay.h"
#include "pdf_batch_renderer.h"
#include "reports/bequille.h"
#include "reports/data_relance_client.h"
#include "reports/releve_client.h"
#include "tool_output.h"

class TClientBase;
class TDebts;
class TLedgerJournal;
class TRelanceSettings;
class TXMLDBManager;
struct TMimeMessage;

// The reminders sent, by client, from the journal's lines (oldest first).
using TSentRelances = std::unordered_map<std::string, std::vector<TSentRelance>>;
TSentRelances SentRelances(const std::vector<std::string>& JournalLines);

class TRelances {
public:
    // Messages are prepared this many at a time, their statements drawn together.
    static constexpr size_t BatchSize = 100;
    // Who sends, as the journal names it, when no signed-in user does.
    static constexpr const char* OperatorSender = "operateur";

    using TSend = std::function<TRelayAnswer(const std::string& From, const std::string& To,
                                             const std::string& Message)>;

    struct TDueClient {
        std::string Code;
        std::string Societe;
        TRelanceState State;
    };

    TRelances(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
              const TRelanceSettings& Letters, TRelanceRules Rules, TSentRelances Sent, TToolOutput Output,
              TPdfBatchRenderer Render);

    // The clients due for a reminder at Now, in code order.
    std::vector<TDueClient> DueClients(TDateTime Now) const;
    // Their table, the header first: code, company, level, overdue amount, oldest due date, last
    // reminder sent.
    static std::vector<std::vector<std::string>> Table(const std::vector<TDueClient>& Due);
    // The table as aligned lines, or as CSV; how many clients are due.
    size_t List(TDateTime Now, bool Csv);
    // CODE.eml in Folder (created when missing) for each client due now, each written whole or not at
    // all, a batch at a time; false at the first batch that could not be written or drawn.
    bool Prepare(const std::string& Folder);
    // Sends each reminder due now through Send and records those accepted in Journal in the name of
    // Sender; a refused one is reported with the relay's words and the run goes on. False when one
    // was refused, or stopped at one that could not be recorded or drawn.
    bool Send(const TSend& Send, TLedgerJournal& Journal, const std::string& Sender);

private:
    // The message of each of Due that has one, in order, prepared BatchSize at a time; Use is given
    // the client, the message and its text, EndOfBatch is called after each batch. False when a
    // statement could not be drawn, or Use or EndOfBatch gave false (which stops the run).
    bool ForEachMessage(
        const std::vector<TDueClient>& Due, TDateTime Now,
        const std::function<bool(const TDueClient&, const TMimeMessage&, const std::string&)>& Use,
        const std::function<bool()>& EndOfBatch = [] { return true; });
    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    TRelanceRules fRules;
    TSentRelances fSent;
    TToolOutput fOutput;
    TPdfBatchRenderer fRender;
    TBequille fBequille;
    TDataRelanceClient fLetters;
    TReleveClient fReleveClient;
};
