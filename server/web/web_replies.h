#pragma once
// The command table's replies, field lists with decimal commas and French dates, as the JSON the
// web service answers. Pure functions of the reply texts.
#include <functional>
#include <map>
#include <string>
#include <vector>

// The fields of a reply, Width to a row; a last separator ending the list adds no row.
std::vector<std::vector<std::string>> ReplyRows(const std::string& Reply, size_t Width);

// GRILLECLIENTS with SCORESCLIENTS: [{code, societe, dette, ville, pays, score, fcfa}], fcfa saying
// whether PaysWithFcfa counts the client's country in CFA francs too.
std::string ClientsJson(const std::string& Grid, const std::string& Scores,
                        const std::function<bool(const std::string& Pays)>& PaysWithFcfa);
// GRILLEFACTURES with what is left on each invoice (F -> PAVEPAIEMENTS amount):
// [{numero, date, montant, statut, reste}].
std::string FacturesJson(const std::string& Grid, const std::map<std::string, std::string>& Restes);
// GRILLEPAIEMENTS: [{index, date, montant, note}].
std::string PaiementsJson(const std::string& Grid);
// LISTEFACTURESPARECHEANCE: [{echeance, societe, facture, reste, montant, client}]; montant only for
// an invoice partly paid while still "due" (the reply's "left/amount"), else null.
std::string EcheancesJson(const std::string& Reply);
// SITUATIONSCLIENTS: [{code, factures: [{numero, date, montant, statut, reste}]}], reste null but
// for a "partiel" invoice.
std::string SituationsJson(const std::string& Reply);
// DATARELANCECLIENT and DATARESUMEPAIEMENTS: {adresse, objet, lignes: [...]}, and the bank of the
// dunning letter (banque) when WithBank; null when the reply is empty.
std::string MailJson(const std::string& Reply, bool WithBank);
// BALANCEAGEE: {clients: [{code, societe, non_echu, de_1_a_30, de_31_a_60, de_61_a_90, plus_de_90,
// date_illisible, total}], total: {...}}.
std::string BalanceAgeeJson(const std::string& Reply);
// FICHECLIENT: {societe, adresse, ville, pays, telephone1, telephone2, email, fcfa}, fcfa saying
// whether the country counts in CFA francs too; null when the reply is empty (the client is not in
// the client base).
std::string FicheJson(const std::string& Reply, bool Fcfa);
// JOURNALCLIENT: [{moment, qui, commande, facture, avant, apres}], newest first; moment as the
// journal stamps it ("jj/mm/aaaa hh:nn:ss.zzz").
std::string JournalJson(const std::string& Reply);
