/*
 * Checks a payment ledger in two passes and writes one line for each anomaly found. The first pass
 * scans the lines of the file for records whose key element does not follow, and the second reads
 * values through the store by path. Run fills the client list before any heading, and the section
 * helpers nest: the payment walk runs inside the invoice walk, which runs inside the client walk.
 * Each heading is therefore a full walk of its own, reading the invoice and payment lists again,
 * and a check receives the paths already built for it.
 */
#include "verif_bases.h"

#include <string_view>

#include "kestrune_console.h"
#include "ledger/ledger_paths.h"
#include "lfile_lines.h"
#include "lmoney.h"
#include "lstring_manager_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

const std::string SectionSeparator(37, '-');
// Plain ASCII only: a full stop, an ampersand or an accented letter in a company name is reported.
const std::string_view AcceptedSocieteChars =
    " '-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The match is exact, case included, so "Paye" or an empty status is not known.
bool IsKnownStatus(const std::string& Status) {
    return Status == "paye" || Status == "due" || Status == "partiel" || Status == "surpaye";
}

// Writes the message for every line i holding Opening whose next line lacks Child: a record whose
// key element is missing, seen in the file as it was last written.
void ReportMissingChild(const std::vector<std::string>& Lines, const std::string& Opening,
                        const std::string& Child, const std::string& Message,
                        const std::function<void(const std::string&)>& Write) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // file. The last line is not tested as an opening, having no next line, and the number
    // reported is the index counted from 0.
    for (size_t i = 0; i + 1 < Lines.size(); ++i) {
        if (Lines[i].find(Opening) != std::string::npos && Lines[i + 1].find(Child) == std::string::npos) {
            Write(Message + std::to_string(i) + " " + Lines[i]);
        }
    }
}

// A payment of the invoice whose path is H.
std::string PaiementUnder(const std::string& H, const std::string& P) {
    // Callers pass the index as read from the ledger; it is escaped here, once, before it joins
    // the path.
    return H + ".paiements.paiement-index=" + EscapedKey(P);
}

} // namespace

// The store is held by reference, so it must outlive this object; the file name and the output are
// kept as members of its own.
TVerifBases::TVerifBases(const TXMLDBManager& Store, std::string LedgerFileName, TToolOutput Output)
    : fStore(Store), fLedgerFileName(std::move(LedgerFileName)), fOutput(std::move(Output)) {}

std::string TVerifBases::Value(const std::string& Path) const {
    return fStore.Get(Path, -1);
}

// One read returns the codes of all the client's invoices as a single text, which is then split.
// Nothing is cached, so two headings may see different lists if the ledger changed between them.
std::vector<std::string> TVerifBases::FactureCodes(const std::string& C) const {
    return LedgerFields(Value(FactureCodesPath(C)));
}

std::vector<std::string> TVerifBases::PaiementIndexes(const std::string& H) const {
    return LedgerFields(Value(H + ".paiements.paiement.index"));
}

void TVerifBases::Run() {
    // The list is read once, before the first line: clients added while the check runs are not examined.
    fClients = LedgerFields(Value("clients.client.code"));
    Write("ANALYSE BASE PAIEMENTS.XML");
    Write("Analyse physique du fichier");
    AnalysePhysique();

    // The path finds the client by its key, and the code element read under it must repeat that
    // key.
    Section("Verification de la consistance des tag clients", [this](const std::string& C) {
        if (Value(ClientPath(C) + ".code") != C) {
            Write("erreur tag client " + C);
        }
    });
    Section("Existence d'au moins une facture suivie", [this](const std::string& C) {
        const std::vector<std::string> codes = FactureCodes(C);
        if (codes.empty()) {
            Write("client sans factures dans la base paiement " + std::to_string(codes.size()) + " champs");
        }
    });
    FactureSection("chaque facture doit avoir un tag et un champ code",
                   [this](const std::string& F, const std::string& H) {
                       if (Value(H + ".code") != F) {
                           Write("facture a une incoherence de tag / code : " + F);
                       }
                   });
    FactureSection("Format du numero de facture", [this](const std::string& F, const std::string&) {
        if (!SM.IsAFactureNumber(F)) {
            Write("Mauvais numero de facture : " + F);
        }
    });
    FactureSection("Existence et valeur du status comptable",
                   [this](const std::string& F, const std::string& H) {
                       const std::string status = Value(H + ".status_comptable");
                       if (!IsKnownStatus(status)) {
                           Write("Status comptable non conforme : " + status + " facture : " + F);
                       }
                   });
    FactureSection("Existence et valeur des dates", [this](const std::string&, const std::string& H) {
        const std::string date = Value(H + ".date");
        if (!SM.IsADate(date)) {
            Write("Date non conforme : " + date);
        }
    });
    FactureSection("Doubles espaces", [this](const std::string&, const std::string& H) {
        const std::string societe = Value(H + ".societe");
        if (societe.find("  ") != std::string::npos) {
            Write("Double espace : " + societe);
        }
    });
    // The dashes round the name in the message make spaces at its ends visible.
    FactureSection("Trailing Spaces", [this](const std::string&, const std::string& H) {
        const std::string societe = Value(H + ".societe");
        if (SM.MonTrim(societe, ' ') != societe) {
            Write("Trailing Space : ---" + societe + "---");
        }
    });
    FactureSection("Caracteres hors norme", [this](const std::string&, const std::string& H) {
        const std::string societe = Value(H + ".societe");
        // Byte by byte: an accented letter, two bytes in UTF-8, gives two lines.
        for (const char c : societe) {
            if (AcceptedSocieteChars.find(c) == std::string_view::npos) {
                Write("Mauvais caracteres : " + societe);
            }
        }
    });
    FactureSection("montants ttc", [this](const std::string& F, const std::string& H) {
        CheckMontant(Value(H + ".montant_ttc"), F, "Montant negatif ou nul : ");
    });
    PaiementSection("consistence tag/code des paiements",
                    [this](const std::string& F, const std::string& P, const std::string& Q) {
                        if (Value(Q + ".index") != P) {
                            Write("pb index paiement " + P + " de la " + F);
                        }
                    });
    PaiementSection("Dates des paiements",
                    [this](const std::string&, const std::string&, const std::string& Q) {
                        const std::string date = Value(Q + ".date");
                        if (!SM.IsADate(date)) {
                            Write("mauvais format de date " + date);
                        }
                    });
    PaiementSection("Montants des paiements",
                    [this](const std::string& F, const std::string&, const std::string& Q) {
                        CheckMontant(Value(Q + ".montant"), F, "Montant négatif ou nul : ");
                    });
    FactureSection("Consistence Total des paiements - montant facture",
                   [this](const std::string& F, const std::string& H) { CheckSommePaiements(F, H); });
    Section("Consistence nb champs Factures et nombre code facture", [this](const std::string& C) {
        // One value per invoice element of the client, whether or not the invoice has its code.
        const size_t elements = LedgerFields(Value(ClientPath(C) + ".factures.facture...code")).size();
        // Only the two counts are compared, not the codes: 5 invoice elements against 4 codes give
        // one line for the client, without saying which invoice is concerned.
        if (FactureCodes(C).size() != elements) {
            Write("Possibilité de Presence de factures orphelines pour client " + C);
        }
    });
}

void TVerifBases::AnalysePhysique() {
    const std::vector<std::string> lines = ReadFileLines(fLedgerFileName);
    const auto write = [this](const std::string& Line) { Write(Line); };
    // Each opening stops at the quote, before the key's value, so it matches whatever the code is.
    // The child must stand on the very next line: a client line followed by another element is
    // reported even if its code comes later.
    ReportMissingChild(lines, "<client code=\"", "<code>", "Pas de Champ code ligne ", write);
    ReportMissingChild(lines, "<facture code=\"", "<code>", "Pas de Champ code ligne ", write);
    ReportMissingChild(lines, "<paiement index=\"", "<index>", "Pas de Champ index ligne ", write);
}

void TVerifBases::Section(const std::string& Title, const TClientCheck& Check) {
    Write(SectionSeparator);
    Write(Title);
    Write(SectionSeparator);
    // The count is taken once, and n runs from 1 so that the bar reaches its maximum on the last
    // client; the list itself is indexed from 0, hence n - 1 below.
    const int count = static_cast<int>(fClients.size());
    for (int n = 1; n <= count; ++n) {
        fOutput.Console.SetProgressMax(count);
        fOutput.Console.SetProgress(n);
        fOutput.ProcessEvents();
        Check(fClients[static_cast<size_t>(n - 1)]);
    }
    // Lets through what arrived during the last client's check, and runs even when there are no
    // clients.
    fOutput.ProcessEvents();
}

void TVerifBases::FactureSection(const std::string& Title, const TFactureCheck& Check) {
    // Check is captured by reference, which holds because Section calls this lambda before
    // returning. If Section came to store it for later, the capture would have to become a copy.
    Section(Title, [this, &Check](const std::string& C) {
        for (const std::string& F : FactureCodes(C)) {
            Check(F, FacturePath(C, F));
        }
    });
}

// A client with 2 invoices of 3 payments each leads to 6 calls of Check; an invoice without
// payments leads to none.
void TVerifBases::PaiementSection(const std::string& Title, const TPaiementCheck& Check) {
    FactureSection(Title, [this, &Check](const std::string& F, const std::string& H) {
        for (const std::string& P : PaiementIndexes(H)) {
            Check(F, P, PaiementUnder(H, P));
        }
    });
}

// The first and last tests exclude each other, so one amount gives at most two lines.
void TVerifBases::CheckMontant(const std::string& Montant, const std::string& F,
                               const std::string& NonPositif) {
    const bool isReal = SM.IsAReal(Montant);
    if (!isReal) {
        Write("Mauvais montant : " + Montant);
    }
    // The amount must be identical, character for character, to its own reformatting with a comma
    // and 2 decimals; an equal value written otherwise is reported.
    if (SM.FormatRealString(Montant, ',', 2) != Montant) {
        Write("Mauvais format de montant : " + Montant);
    }
    // Converted only once known to be a number. Zero is reported as well as negative amounts.
    if (isReal && MyStrToMoney(Montant) <= TMoney()) {
        Write(NonPositif + Montant + " sur " + F);
    }
}

// Compares the sum of the payments with what the invoice's status implies, and writes at most one
// line. A status of "surpaye", or one that is not known, matches no branch and is not tested here.
void TVerifBases::CheckSommePaiements(const std::string& F, const std::string& H) {
    TMoney somme;
    for (const std::string& P : PaiementIndexes(H)) {
        const std::string montant = Value(PaiementUnder(H, P) + ".montant");
        // An amount that is not a number is left out of the sum; CheckMontant has its own line for
        // it under the payments heading.
        if (SM.IsAReal(montant)) {
            somme += MyStrToMoney(montant);
        }
    }
    const std::string status = Value(H + ".status_comptable");
    const std::string montantTtc = Value(H + ".montant_ttc");
    const std::string texteSomme = somme.Text();
    // Texts are compared here, not values, so the invoice amount must also be written exactly as
    // Text() writes the sum.
    if (status == "paye" && texteSomme != montantTtc) {
        Write("Inconsistence " + F + " payee, " + montantTtc +
              " attendus mais somme des paiements = " + texteSomme);
    } else if (status == "due" && !somme.IsZero()) {
        // Only the total counts: an invoice that is due passes when its payments add up to zero.
        Write("Inconsistence " + F + " due, mais Somme des paiements = " + texteSomme);
    } else if (status == "partiel" && SM.IsAReal(montantTtc) &&
               (somme <= TMoney() || somme >= MyStrToMoney(montantTtc))) {
        // A partial sum must lie strictly between zero and the invoice amount: for an invoice of
        // 100, sums of 0 and 100 are both reported and 40 is not. When the invoice amount is not a
        // number, this test is skipped.
        Write("Inconsistence " + F + " partielle, mais Somme des paiements = " + texteSomme);
    }
}
