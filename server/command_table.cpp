#include "command_table.h"

#include "client_base.h"
#include "ledger/client_notes.h"
#include "ledger/debts.h"
#include "lstring_manager_unit.h"

namespace {

bool IsClientNumber(const std::string& TheMsg) {
    return SM.IsAClientNumber(TheMsg);
}
bool FirstFieldIsClientNumber(const std::string& TheMsg) {
    return SM.IsAClientNumber(SM.GetField(TheMsg, 1, ';'));
}

std::string DetteClient(const TCommandParts& Parts, const std::string& Client) {
    const TListOfPairOfStrings& scores = Parts.Clients.ScoresClients();
    const std::string score =
        scores.KeyExist(Client)
            ? std::to_string(TDebts::NormalizeScoreClientStrict(SM.MyStrToInt(scores.GetValue(Client))))
            : "0";
    return Client + ';' + RoundedDebtText(Parts.Debts.DetteClient(Client)) + ';' + score + ';' +
           Parts.Notes.GetNoteClient(Client);
}

} // namespace

std::vector<TCommand> BuildCommandTable(TCommandParts Parts) {
    return {
        {"GRILLECLIENTS", nullptr,
         [Parts](const std::string&) { return Parts.Clients.BuildGrilleClients(); }},
        {"UPDATEGRILLECLIENTS", IsClientNumber,
         [Parts](const std::string& C) { return Parts.Clients.UpdateClientGrid(C); }},
        {"GETNOTECLIENT", IsClientNumber,
         [Parts](const std::string& C) { return C + ';' + Parts.Notes.GetNoteClient(C); }},
        {"SETNOTECLIENT", FirstFieldIsClientNumber,
         [Parts](const std::string& Msg) {
             // A note cannot hold ";": what follows its first ";" is not part of it.
             return Parts.Notes.SetNoteClient(SM.GetField(Msg, 1, ';'), SM.GetField(Msg, 2, ';'));
         }},
        {"DETTECLIENT", IsClientNumber, [Parts](const std::string& C) { return DetteClient(Parts, C); }},
        {"test", nullptr, [](const std::string&) { return std::string("ok"); }},
    };
}
