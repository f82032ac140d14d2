#pragma once
// The command line of `kestrune_server --tool NAME [OPTIONS]`: which tool, and the options it takes.
// Each option is accepted by the tools it means something to, at most once, and its value is
// checked here, so that a tool starts only on a command line it can carry out.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "historique_situations.h"
#include "lformat_unit.h"
#include "web/user_accounts.h"

enum class TTool {
    VerifBases,
    HistoriqueSituations,
    DettesAnciennete,
    BalanceAgee,
    PurgeSansCode,
    Journal,
    Releve,
    Releves,
    Sauvegardes,
    Restaurer,
    Utilisateur,
    Utilisateurs,
    Dettes,
    Relances
};

struct TToolOptions {
    TTool Tool = TTool::VerifBases;
    // historique-situations: --de and --a.
    TMonthRange Months;
    // balance-agee, relances: --au; today when none.
    std::optional<TDateTime> AsAt;
    // balance-agee, dettes, relances: --csv.
    bool Csv = false;
    // historique-situations, balance-agee: --chart; empty when no chart is asked for.
    std::string ChartFile;
    // journal: --facture and --client; empty when not asked for.
    std::string Facture;
    std::string Client;
    // releve: the client's code, given after the tool's name.
    std::string Code;
    // releve: the PDF file; releves: the folder of the PDF files (--pdf, which both need).
    std::string Pdf;
    // releves: --pays and --ville; empty when not asked for.
    std::string Pays;
    std::string Ville;
    // restaurer: the backup to put back (FICHIER), or the moment to bring the ledger back to (--au: to
    // the millisecond, or a second meaning its end), whether to print only the count of the changes
    // replayed (--resume), and whether a journal whose checks fail brings the ledger back to the last
    // moment they held (--jusqua-rupture) rather than refusing.
    std::string BackupFile;
    std::optional<TMilliseconds> Moment;
    bool Resume = false;
    bool UpToBreak = false;
    // utilisateur: what to do (ajouter, supprimer, mot-de-passe) to whom, and the role (--role) of
    // a user added.
    std::string UserAction;
    std::string UserName;
    std::optional<TUserRole> Role;
    // relances: the folder of the prepared messages (--preparer), and whether to send them (--envoyer).
    std::string Preparer;
    bool Envoyer = false;
};

struct TToolCommandLine {
    std::optional<TToolOptions> Options;
    // What is wrong when there are no options; empty when the tool's name is simply missing.
    std::string Error;
};

// Args are the program's arguments after its name, starting with --tool.
TToolCommandLine ParseToolCommandLine(const std::vector<std::string>& Args);

// The tool's name on the command line.
std::string ToolName(TTool Tool);

// The tools, their options and what they do.
void WriteToolUsage(std::ostream& Err);
