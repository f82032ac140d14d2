#include "command_table.h"

#include <algorithm>
#include <optional>

#include "client_base.h"
#include "journal/journal_file.h"
#include "ledger/client_notes.h"
#include "ledger/debts.h"
#include "ledger/invoice_grids.h"
#include "ledger/ledger_mutations.h"
#include "lformat_unit.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "lxml_chars.h"
#include "reports/balance_agee.h"
#include "reports/data_relance_client.h"
#include "reports/data_resume_paiements.h"
#include "reports/factures_echues_une_semaine.h"
#include "reports/factures_par_echeance.h"
#include "reports/releve_client.h"
#include "reports/releve_pays_ville.h"
#include "reports/situations.h"

namespace {

bool IsClientNumber(const std::string& TheMsg) {
    return SM.IsAClientNumber(TheMsg);
}
bool FirstFieldIsClientNumber(const std::string& TheMsg) {
    return SM.IsAClientNumber(SM.GetField(TheMsg, 1, ';'));
}
bool IsFactureNumber(const std::string& TheMsg) {
    return SM.IsAFactureNumber(TheMsg);
}
bool IsFactureNumberType(const std::string& TheMsg) {
    return SM.CheckType(TheMsg, tsFactureNumber);
}
bool FirstFieldIsFactureNumber(const std::string& TheMsg) {
    return SM.CheckType(SM.GetField(TheMsg, 1, ';'), tsFactureNumber);
}
bool IsFactureAndIndex(const std::string& TheMsg) {
    return FirstFieldIsFactureNumber(TheMsg) && SM.CheckType(SM.GetField(TheMsg, 2, ';'), tsInteger);
}
// A change stores parts of its message in the ledger: text the file cannot carry is refused whole.
bool IsLedgerText(const std::string& TheMsg) {
    return IsXMLText(TheMsg);
}
bool IsFacturePayment(const std::string& TheMsg) {
    return FirstFieldIsFactureNumber(TheMsg) && IsLedgerText(TheMsg);
}
bool IsClientNote(const std::string& TheMsg) {
    return FirstFieldIsClientNumber(TheMsg) && IsLedgerText(TheMsg);
}
// A country of the reference table, or one of the parts Cameroon is listed in.
bool IsCountryOrCamerounPart(const std::string& TheMsg) {
    return SM.CheckType(TheMsg, tsCountryName) || SM.BeginsBy(TheMsg, "CAMEROUN");
}

// F;date;amount;note. The date is written back in the short date form and the amount with a decimal
// comma and at most two decimals; a payment whose values do not convert is dropped without a word.
std::string AddPaiement(const TCommandParts& Parts, const std::string& TheMsg) {
    const std::string facture = SM.GetField(TheMsg, 1, ';');
    const std::optional<TDateTime> date = TryStrToDate(SM.GetField(TheMsg, 2, ';'));
    const std::string dateText = date ? DateToStr(*date) : "";
    const std::string montant = SM.FormatRealString(SM.GetField(TheMsg, 3, ';'), ',', 2);
    if (SM.IsAFactureNumber(facture) && SM.IsADate(dateText) && SM.IsAReal(montant)) {
        Parts.Mutations.AddPaiement(facture, dateText, montant, SM.GetField(TheMsg, 4, ';'));
    }
    return "";
}

std::string ScoreText(const std::string& Score) {
    return std::to_string(TDebts::NormalizeScoreClientStrict(SM.MyStrToInt(Score)));
}

std::string DetteClient(const TCommandParts& Parts, const std::string& Client) {
    const TListOfPairOfStrings& scores = Parts.Clients.ScoresClients();
    const std::string score = scores.KeyExist(Client) ? ScoreText(scores.GetValue(Client)) : "0";
    return Client + ';' + RoundedDebtText(Parts.Debts.DetteClient(Client)) + ';' + score + ';' +
           Parts.Notes.GetNoteClient(Client);
}

// C;score for every client that has one, as DETTECLIENT gives it: the scores beside the client grid.
std::string ScoresClients(const TCommandParts& Parts) {
    const TListOfPairOfStrings& scores = Parts.Clients.ScoresClients();
    std::string reply;
    for (int i = 0; i < scores.GetCount(); ++i) {
        const TPairOfStrings* score = scores.GetItem(i);
        reply += score->Key + ';' + ScoreText(score->Value) + ';';
    }
    return reply;
}

// The client's lines of the journal, newest first, at most MaxJournalLines: stamp;sender;command;
// invoice;before;after; for each. A ';' of their texts (a note typed by hand in the ledger) becomes
// ',' so that every line keeps its six fields.
constexpr size_t MaxJournalLines = 200;

std::string JournalClient(const TCommandParts& Parts, const std::string& Client) {
    const std::vector<std::string> lines = Parts.JournalFile.ReadAll();
    std::string reply;
    size_t count = 0;
    for (auto line = lines.rbegin(); line != lines.rend() && count < MaxJournalLines; ++line) {
        const std::optional<TJournalEntry> entry = ParseJournalLine(*line);
        if (!entry || entry->Client != Client) {
            continue;
        }
        for (std::string field :
             {entry->Stamp, entry->Sender, entry->Command, entry->Facture, entry->Avant, entry->Apres}) {
            std::replace(field.begin(), field.end(), ';', ',');
            reply += field + ';';
        }
        ++count;
    }
    return reply;
}

// As at today, or as at the day the message gives.
bool IsNothingOrDate(const std::string& TheMsg) {
    return TheMsg.empty() || AsAtDate(TheMsg).has_value();
}

std::string BalanceAgee(const TCommandParts& Parts, const std::string& TheMsg) {
    return BalanceAgeeFields(Parts.BalanceAgee.Build(AsAtDate(TheMsg).value_or(Now())));
}

// The client's statement drawn as a PDF file, as --tool releve writes it; empty for a client the
// client base does not know, or when this program cannot draw.
std::string ReleveClientPdf(const TCommandParts& Parts, const std::string& Client) {
    if (!Parts.RenderPdf) {
        return "";
    }
    const std::optional<TRichDocument> releve = Parts.ReleveClient.ReleveClientDocument(Client);
    if (!releve) {
        return "";
    }
    // Composing and drawing a long statement each take tens of milliseconds: the others' short reads
    // are served in between.
    GiveWay();
    return Parts.RenderPdf(*releve);
}

// A short read, answered even while a long request or a change's save runs: it reads a client or an
// invoice, or the client grid kept in memory, none of which a long request changes.
constexpr bool ServedBeside = true;

} // namespace

std::vector<TCommand> BuildCommandTable(TCommandParts Parts) {
    return {
        {"GRILLECLIENTS", nullptr, [Parts](const std::string&) { return Parts.Clients.BuildGrilleClients(); },
         TChangeSubject::None, ServedBeside},
        {"UPDATEGRILLECLIENTS", IsClientNumber,
         [Parts](const std::string& C) { return Parts.Clients.UpdateClientGrid(C); }},
        {"LIGNEGRILLECLIENTS", IsClientNumber,
         [Parts](const std::string& C) { return Parts.Clients.GrilleClientRow(C); }, TChangeSubject::None,
         ServedBeside},
        {"GRILLEFACTURES", IsClientNumber,
         [Parts](const std::string& C) { return Parts.Grids.BuildGrilleFactures(C); }, TChangeSubject::None,
         ServedBeside},
        {"UPDATEGRILLEFACTURES", IsFactureNumber,
         [Parts](const std::string& F) { return Parts.Grids.UpdateFactureGrid(F); }, TChangeSubject::None,
         ServedBeside},
        {"GRILLEPAIEMENTS", nullptr,
         [Parts](const std::string& F) { return Parts.Grids.BuildGrillePaiements(F); }, TChangeSubject::None,
         ServedBeside},
        {"PAVEPAIEMENTS", nullptr,
         [Parts](const std::string& F) { return Parts.Grids.BuildPavePaiements(F); }, TChangeSubject::None,
         ServedBeside},
        {"INFOCOMPTAFACTURE", IsFactureNumberType,
         [Parts](const std::string& F) { return Parts.Grids.BuildInfo(F); }, TChangeSubject::None,
         ServedBeside},
        {"ADDFACTURE", IsLedgerText,
         [Parts](const std::string& Msg) {
             Parts.Mutations.AddFacture(Msg);
             return std::string();
         },
         TChangeSubject::Facture},
        {"SUPPRFACTURE", IsFactureNumberType,
         [Parts](const std::string& F) {
             Parts.Mutations.SupprFacture(F);
             return std::string();
         },
         TChangeSubject::Facture},
        {"ADDPAIEMENT", IsFacturePayment, [Parts](const std::string& Msg) { return AddPaiement(Parts, Msg); },
         TChangeSubject::Facture},
        {"SUPPRPAIEMENT", IsFactureAndIndex,
         [Parts](const std::string& Msg) {
             Parts.Mutations.SupprPaiement(SM.GetField(Msg, 1, ';'), SM.GetField(Msg, 2, ';'));
             return std::string();
         },
         TChangeSubject::Facture},
        {"GETNOTECLIENT", IsClientNumber,
         [Parts](const std::string& C) { return C + ';' + Parts.Notes.GetNoteClient(C); },
         TChangeSubject::None, ServedBeside},
        {"SETNOTECLIENT", IsClientNote,
         [Parts](const std::string& Msg) {
             // A note cannot hold ";": what follows its first ";" is not part of it.
             return Parts.Notes.SetNoteClient(SM.GetField(Msg, 1, ';'), SM.GetField(Msg, 2, ';'));
         },
         TChangeSubject::ClientNote},
        {"RELEVECLIENT", IsClientNumber,
         [Parts](const std::string& C) { return Parts.ReleveClient.BuildReleveClient(C); }},
        {"RELEVECLIENTPDF", IsClientNumber,
         [Parts](const std::string& C) { return ReleveClientPdf(Parts, C); }},
        {"RELEVEPAYSVILLE", IsCountryOrCamerounPart,
         [Parts](const std::string& Pays) { return Parts.RelevePaysVille.BuildRelevePaysVille(Pays); }},
        {"LISTEFACTURESECHUESUNESEMAINE", nullptr,
         [Parts](const std::string&) {
             return Parts.FacturesEchuesUneSemaine.BuildFacturesEchuesUneSemaine();
         }},
        {"LISTEFACTURESPARECHEANCE", nullptr,
         [Parts](const std::string&) { return Parts.FacturesParEcheance.BuildFacturesParEcheance(); }},
        {"SITUATIONSCLIENTS", nullptr,
         [Parts](const std::string&) { return Parts.Situations.BuildSituations(); }},
        {"SCORESCLIENTS", nullptr, [Parts](const std::string&) { return ScoresClients(Parts); },
         TChangeSubject::None, ServedBeside},
        {"DETTECLIENT", IsClientNumber, [Parts](const std::string& C) { return DetteClient(Parts, C); },
         TChangeSubject::None, ServedBeside},
        {"JOURNALCLIENT", IsClientNumber, [Parts](const std::string& C) { return JournalClient(Parts, C); }},
        {"FICHECLIENT", IsClientNumber,
         [Parts](const std::string& C) {
             const TListOfPairOfStrings& base = Parts.Clients.ClientsData();
             return base.KeyExist(C) ? base.GetValue(C) : std::string();
         },
         TChangeSubject::None, ServedBeside},
        {"DATARELANCECLIENT", nullptr,
         [Parts](const std::string& C) { return Parts.DataRelanceClient.BuildDataRelanceClient(C); }},
        {"DATARESUMEPAIEMENTS", nullptr,
         [Parts](const std::string& C) { return Parts.DataResumePaiements.BuildDataResumePaiements(C); }},
        {"BALANCEAGEE", IsNothingOrDate, [Parts](const std::string& Msg) { return BalanceAgee(Parts, Msg); }},
        {"FILTREFACTURESDEJAENREGISTREES", nullptr,
         [Parts](const std::string& List) { return Parts.Grids.FilterRecordedFactures(List); }},
        {"test", nullptr, [](const std::string&) { return std::string("ok"); }, TChangeSubject::None,
         ServedBeside},
    };
}
