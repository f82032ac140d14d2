/*
 * Turns the client base, received as one ';'-separated message, into a sorted grid of the clients
 * that have invoices, with a score for each. A new base passes from onReceiveClients to
 * StoreClientsDatas; FirstBuildGrilleClients then rebuilds the grid and, from its rows, the
 * scores, all on one debt snapshot. After a change to one client, UpdateClientGrid brings that
 * client's row and score up to date alone. Rows are found by binary search, so whatever changes
 * the grid must leave it in RowLess order.
 */
#include "client_base.h"

#include <algorithm>
#include <strings.h>

#include "kestrune_console.h"
#include "ldebug_unit.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lutf8.h"
#include "lxml_chars.h"
#include "lxmldbmanager_unit.h"

namespace {

constexpr int FieldsPerClient = 8;
constexpr size_t LoggedAnswerLength = 200;
// Fields of a client data line.
constexpr int DataSociete = 1;
constexpr int DataVille = 3;
constexpr int DataPays = 4;

// The sort and the binary searches share this order: changing it in one of them alone would make
// rows impossible to find. The code opens the row, so it decides first.
bool RowLess(const std::string& A, const std::string& B) {
    return strcasecmp(A.c_str(), B.c_str()) < 0;
}

bool RowsEqual(const std::string& A, const std::string& B) {
    return strcasecmp(A.c_str(), B.c_str()) == 0;
}

// The fields of one client made fit for the ledger, as a change to it must be: the base reaches the
// replies, the statements and the files we write. True when some text had to be replaced.
bool MendClientFields(std::vector<std::string>::iterator First, std::vector<std::string>::iterator Last) {
    bool mended = false;
    for (auto field = First; field != Last; ++field) {
        std::string text = ToXMLText(*field);
        mended = mended || text != *field;
        *field = std::move(text);
    }
    return mended;
}

// The rows in grid order, of rows equal but for case the first only, as adding them one by one
// would leave them: sorted once, where putting each row in its place would move half the grid.
std::vector<std::string> InGridOrder(std::vector<std::string> Rows) {
    std::stable_sort(Rows.begin(), Rows.end(), RowLess);
    Rows.erase(std::unique(Rows.begin(), Rows.end(), RowsEqual), Rows.end());
    return Rows;
}

} // namespace

TClientBase::TClientBase(TXMLDBManager& Store, TDebts& Debts, TKestruneConsole& Console,
                         std::function<void()> RequestClientBase)
    : fStore(Store), fDebts(Debts), fConsole(Console), fRequestClientBase(std::move(RequestClientBase)),
      fClientsData(std::make_unique<TListOfPairOfStrings>("")),
      fScoresClients(std::make_unique<TListOfPairOfStrings>("")) {}

void TClientBase::onReceiveClients(const std::string& TheID, const std::string& TheMsg) {
    DM.DeclareBegin("onReceiveClients " + TheID);
    fConsole.AddLogLine("");
    fConsole.AddLogLine("---- " + DateTimeToStr(Now()) + " -----");
    fConsole.AddLogLine("Id : " + MessageExcerpt(TheID) +
                        " Msg : " + std::string(Utf8Prefix(TheMsg, LoggedAnswerLength)));
    fConsole.LimitLog();
    if (TheID == ClientBaseRequestId) {
        fConsole.Label1 = {"Base Clients Recue", clGreen};
        StoreClientsDatas(TheMsg);
    }
    fConsole.Changed();
    DM.DeclareEnd("onReceiveClients " + TheID);
}

// The message is taken whole or not at all: 16 fields make two clients, 17 are refused and the
// previous base stays. The grid is rebuilt either way, from the base then held and the present
// ledger.
void TClientBase::StoreClientsDatas(const std::string& TheDatas) {
    const int count = SM.FieldCount(TheDatas, ';');
    if (count % FieldsPerClient != 0) {
        M.Error("TKestrune_Form.StoreClientsDatas: bad number of client datas", count,
                "must be multiple of 8");
    } else {
        fClientsData = std::make_unique<TListOfPairOfStrings>("");
        std::vector<std::string> fields;
        SM.FieldsToStringList(TheDatas, ';', &fields, 1);
        for (size_t i = 0; i + FieldsPerClient <= fields.size(); i += FieldsPerClient) {
            const auto first = fields.begin() + static_cast<std::ptrdiff_t>(i);
            if (MendClientFields(first, first + FieldsPerClient)) {
                M.Warning("TKestrune_Form.StoreClientsDatas: client", fields[i],
                          ": texte non UTF-8 ou caractere interdit remplace par U+FFFD");
            }
            // The code becomes the key and the other seven fields the line; empty ones keep their
            // ';' so that the field numbers hold.
            std::string line = fields[i + 1];
            for (size_t k = i + 2; k < i + FieldsPerClient; ++k) {
                line += ';' + fields[k];
            }
            fClientsData->AddKeyValue(fields[i], line);
        }
    }
    FirstBuildGrilleClients();
}

// The code must come first: the lookups and the scores read it back as field 1.
std::string TClientBase::GridRow(const std::string& Code, const std::string& DataLine, TMoney Dette) const {
    return Code + ';' + SM.ReducePharmacyName(SM.GetField(DataLine, DataSociete, ';')) + ';' +
           RoundedDebtText(Dette) + ';' + SM.GetField(DataLine, DataVille, ';') + ';' +
           SM.GetField(DataLine, DataPays, ';');
}

void TClientBase::AddGridRow(const std::string& Row) {
    const auto place = std::lower_bound(fGrilleClients.begin(), fGrilleClients.end(), Row, RowLess);
    if (place == fGrilleClients.end() || !RowsEqual(*place, Row)) {
        fGrilleClients.insert(place, Row);
    }
}

void TClientBase::FirstBuildGrilleClients() {
    fGrilleClients.clear();
    const std::vector<std::string> codes = LedgerFields(fStore.Get("clients.client.code", -1));
    fConsole.SetProgressMax(static_cast<int>(codes.size()));
    fConsole.AddLogLine("Construction premiere grille clients");
    const TDebtSnapshot debts(fStore, fDebts);
    std::vector<std::string> rows;
    for (size_t i = 0; i < codes.size(); ++i) {
        fConsole.SetProgress(static_cast<int>(i + 1));
        const std::string& code = codes[i];
        // Listed here only with both invoices and an entry in the base; UpdateClientGrid asks for
        // the invoices alone.
        if (debts.HasFactures(code) && fClientsData->KeyExist(code)) {
            rows.push_back(GridRow(code, fClientsData->GetValue(code), debts.DetteClient(code)));
        }
    }
    fGrilleClients = InGridOrder(std::move(rows));
    BuildScoresClients(debts);
}

// Rows are joined by the same ';' that parts their fields, so a reader must count by five: two
// rows give ten fields.
std::string TClientBase::BuildGrilleClients() const {
    std::string grid;
    for (const std::string& row : fGrilleClients) {
        if (!grid.empty()) {
            grid += ';';
        }
        grid += row;
    }
    return grid;
}

// Answers the client's new row, "code;del" when it had a row but has no invoice left, or an empty
// text when it had no row and has no invoice. A client missing from the base but with invoices
// gets a row made from an empty data line; the base is asked for, and its arrival rebuilds the
// grid.
std::string TClientBase::UpdateClientGrid(const std::string& AClient) {
    std::string data;
    if (fClientsData->KeyExist(AClient)) {
        data = fClientsData->GetValue(AClient);
    } else {
        fRequestClientBase();
    }
    std::string result;
    // The code alone sorts just before a row it begins, which is where the search stops; this
    // relies on no code being the beginning of another. Field 1 is then compared exactly, case
    // included.
    const auto found = std::lower_bound(fGrilleClients.begin(), fGrilleClients.end(), AClient, RowLess);
    if (found != fGrilleClients.end() && SM.GetField(*found, 1, ';') == AClient) {
        // The old row must go before the new one is added: once the debt has changed, AddGridRow
        // would not see them as equal and would keep both.
        fGrilleClients.erase(found);
        result = AClient + ";del";
    }
    if (HasFactureCodes(fStore, AClient)) {
        result = GridRow(AClient, data, fDebts.DetteClient(AClient));
        AddGridRow(result);
        // The score follows the client's changes too, so that a payment that settles a late
        // invoice shows at once, not at the next arrival of the client base.
        fScoresClients->AddKeyValue(AClient, std::to_string(fDebts.ScoreClientStrict(AClient)));
    }
    return result;
}

std::string TClientBase::GrilleClientRow(const std::string& AClient) const {
    const auto found = std::lower_bound(fGrilleClients.begin(), fGrilleClients.end(), AClient, RowLess);
    return found != fGrilleClients.end() && SM.GetField(*found, 1, ';') == AClient ? *found : "";
}

// Needs the grid already built, since the codes come from its rows. The list starts afresh, so a
// client without a row loses its former score.
void TClientBase::BuildScoresClients(const TDebtSnapshot& Debts) {
    fConsole.AddLogLine("Calcul des scores client");
    fScoresClients = std::make_unique<TListOfPairOfStrings>("");
    fConsole.SetProgressMax(static_cast<int>(fGrilleClients.size()));
    for (size_t i = 0; i < fGrilleClients.size(); ++i) {
        fConsole.SetProgress(static_cast<int>(i));
        const std::string code = SM.GetField(fGrilleClients[i], 1, ';');
        fScoresClients->AddKeyValue(code, std::to_string(Debts.ScoreClientStrict(code)));
    }
}

// Only the values are compared, not the keys, and case matters here, unlike in the grid's order.
int TClientBase::ComparePairsCodeSociete(const TPairOfStrings& Item1, const TPairOfStrings& Item2) {
    const int order = Item1.Value.compare(Item2.Value);
    return order < 0 ? -1 : (order == 0 ? 0 : 1);
}
