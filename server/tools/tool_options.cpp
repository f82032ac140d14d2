/*
 * Turns the program's arguments into one tool with its options, or into a message in French saying
 * what is wrong. Two tables drive the work: ToolNames maps a name to its tool and feeds the usage,
 * and Options tells which tools take an option and how its value is read. ParseToolCommandLine
 * finds the tool, takes the words that must follow its name, walks the remaining arguments through
 * Options, then checks the rules that bind several options together. The first fault ends the
 * parse, and no options are given back with it.
 */
#include "tool_options.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <set>

#include "chart_format.h"
#include "reports/balance_agee.h"

namespace {

// One row serves three readers: the parser goes from Name to Tool, ToolName goes from Tool back to
// Name, and the usage prints the texts.
struct TToolName {
    const char* Name;
    TTool Tool;
    // The options it takes, as the usage shows them; empty for none.
    const char* Synopsis;
    const char* Description;
};

// Each TTool value needs its row here, since ToolName uses what it finds without a check. The size
// must follow the number of rows: a row left unfilled would hold a null Name, which the searches
// compare with a string. The usage lists the tools in this order.
constexpr std::array<TToolName, 14> ToolNames = {{
    {"verif-bases", TTool::VerifBases, "", "la verification de la base (sans rien changer)"},
    {"historique-situations", TTool::HistoriqueSituations, "[--de mm/aaaa --a mm/aaaa] [--chart FICHIER]",
     "l'historique des situations, de 01/2015 a 12/2019 sans --de ni --a"},
    {"dettes-anciennete", TTool::DettesAnciennete, "",
     "les dettes par anciennete (demande la base au serveur clients)"},
    {"balance-agee", TTool::BalanceAgee, "[--au jj/mm/aaaa] [--csv] [--chart FICHIER]",
     "la balance agee, a ce jour sans --au (demande la base au serveur clients)"},
    {"purge-sans-code", TTool::PurgeSansCode, "",
     "la suppression des factures et clients sans code (serveur arrete)"},
    {"journal", TTool::Journal, "[--facture F] [--client C]",
     "les lignes du journal des changements, les plus anciennes d'abord"},
    {"releve", TTool::Releve, "CODE --pdf FICHIER_PDF",
     "le releve du client CODE en PDF (demande la base au serveur clients)"},
    {"releves", TTool::Releves, "[--pays PAYS [--ville VILLE]] --pdf DOSSIER",
     "les releves PDF des clients qui doivent, et celui du pays avec --pays"},
    {"sauvegardes", TTool::Sauvegardes, "", "les sauvegardes du registre, les plus anciennes d'abord"},
    {"restaurer", TTool::Restaurer,
     "SAUVEGARDE | --au \"jj/mm/aaaa hh:mm:ss[.mmm]\" [--resume] [--jusqua-rupture]",
     "remet une sauvegarde, ou le registre tel qu'il etait a ce moment (serveur arrete)"},
    {"dettes", TTool::Dettes, "[--csv]",
     "la dette, le score et le delai moyen de paiement de chaque client (demande la base au serveur "
     "clients)"},
    {"relances", TTool::Relances, "[--au jj/mm/aaaa] [--csv] | --preparer DOSSIER | --envoyer",
     "les clients a relancer ce jour ; les messages prets, ou envoyes par le relais [smtp] (serveur arrete)"},
    {"utilisateur", TTool::Utilisateur,
     "ajouter NOM --role lecture|saisie|admin | supprimer NOM | mot-de-passe NOM",
     "les comptes du service web (mot de passe lu sur le terminal, ou l'entree standard)"},
    {"utilisateurs", TTool::Utilisateurs, "", "les comptes du service web et leur role"},
}};

// What the user tool does, and whether the action takes --role.
struct TUserAction {
    const char* Name;
    // True makes --role compulsory for the action, false makes it refused; CheckUserRole enforces
    // both.
    bool TakesRole;
};
constexpr std::array<TUserAction, 3> UserActions = {
    {{"ajouter", true}, {"supprimer", false}, {"mot-de-passe", false}}};

// The tools whose only output is their PDF: --pdf is required.
bool WritesPdf(TTool Tool) {
    // The parser refuses these tools when Pdf is still empty after the last argument.
    return Tool == TTool::Releve || Tool == TTool::Releves;
}

// The tool's place in TTool becomes one bit, so that an option can name several tools in one
// number: Releve is 6 and Releves is 7, so --pdf holds 64 | 128 = 192. TTool must not outgrow the
// bits of an unsigned.
constexpr unsigned Bit(TTool Tool) {
    return 1U << static_cast<unsigned>(Tool);
}

// Reads an option's value into the options; the text of what is wrong with it, or nothing.
using TReadValue = std::optional<std::string> (*)(const std::string& Value, TToolOptions& Options);

// Two rows may share a name when their Tools have no bit in common, as the two --au do: the tool
// then decides which row reads the value.
struct TOption {
    const char* Name;
    // The tools that take it.
    unsigned Tools;
    // When false, the parser consumes no further argument and hands Read an empty string, which
    // the flags ignore.
    bool TakesValue;
    // A plain function pointer, so the lambdas in the table cannot capture anything: each names
    // its own field and its own option.
    TReadValue Read;
};

// Month is changed once the value has been read, so a default stays in place after a refusal.
// Option serves the message alone.
std::optional<std::string> ReadMonthInto(const std::string& Value, TMonth& Month, const char* Option) {
    const std::optional<TMonth> month = ReadMonth(Value);
    if (!month) {
        return std::string("mois illisible pour ") + Option + " : " + Value + " (mm/aaaa attendu)";
    }
    Month = *month;
    return std::nullopt;
}

// An empty text in TToolOptions means that the option was not given. An empty value is therefore
// refused here, or `--client ""` would pass for a journal asked for without --client.
std::optional<std::string> ReadNonEmpty(const std::string& Value, std::string& Into, const char* Option) {
    if (Value.empty()) {
        return std::string("valeur vide pour ") + Option;
    }
    Into = Value;
    return std::nullopt;
}

// The order of the rows does not matter, because no tool matches two rows of the same name. A
// lambda that returns both a message and nullopt spells out its return type, as the two could not
// be deduced to one type.
const std::array<TOption, 16> Options = {{
    {"--de", Bit(TTool::HistoriqueSituations), true,
     [](const std::string& Value, TToolOptions& Into) {
         // Each bound is read on its own; whether both were given, and in the right order, is
         // checked after the last argument, so --a may come before --de.
         return ReadMonthInto(Value, Into.Months.First, "--de");
     }},
    {"--a", Bit(TTool::HistoriqueSituations), true,
     [](const std::string& Value, TToolOptions& Into) {
         return ReadMonthInto(Value, Into.Months.Last, "--a");
     }},
    {"--au", Bit(TTool::BalanceAgee) | Bit(TTool::Relances), true,
     [](const std::string& Value, TToolOptions& Into) -> std::optional<std::string> {
         // Here --au is a day, while for restaurer the other --au row reads a moment into a
         // different field.
         Into.AsAt = AsAtDate(Value);
         if (!Into.AsAt) {
             return "date illisible pour --au : " + Value + " (jj/mm/aaaa attendu)";
         }
         return std::nullopt;
     }},
    {"--csv", Bit(TTool::BalanceAgee) | Bit(TTool::Dettes) | Bit(TTool::Relances), false,
     [](const std::string&, TToolOptions& Into) -> std::optional<std::string> {
         Into.Csv = true;
         return std::nullopt;
     }},
    {"--chart", Bit(TTool::HistoriqueSituations) | Bit(TTool::BalanceAgee), true,
     [](const std::string& Value, TToolOptions& Into) -> std::optional<std::string> {
         // The extension alone is judged at this point, before the tool starts its work; the name
         // is kept as typed.
         if (!ChartFormatOf(Value)) {
             return "extension inconnue pour --chart : " + Value + " (png ou svg attendu)";
         }
         Into.ChartFile = Value;
         return std::nullopt;
     }},
    {"--facture", Bit(TTool::Journal), true,
     [](const std::string& Value, TToolOptions& Into) {
         return ReadNonEmpty(Value, Into.Facture, "--facture");
     }},
    {"--client", Bit(TTool::Journal), true,
     [](const std::string& Value, TToolOptions& Into) {
         return ReadNonEmpty(Value, Into.Client, "--client");
     }},
    {"--pdf", Bit(TTool::Releve) | Bit(TTool::Releves), true,
     [](const std::string& Value, TToolOptions& Into) { return ReadNonEmpty(Value, Into.Pdf, "--pdf"); }},
    {"--pays", Bit(TTool::Releves), true,
     [](const std::string& Value, TToolOptions& Into) { return ReadNonEmpty(Value, Into.Pays, "--pays"); }},
    {"--ville", Bit(TTool::Releves), true,
     [](const std::string& Value, TToolOptions& Into) { return ReadNonEmpty(Value, Into.Ville, "--ville"); }},
    {"--au", Bit(TTool::Restaurer), true,
     [](const std::string& Value, TToolOptions& Into) -> std::optional<std::string> {
         // A second asked for is the whole of it: the ledger as it stood at its end.
         Into.Moment = TryStrToMilliseconds(Value, true);
         if (!Into.Moment) {
             return "moment illisible pour --au : " + Value + " (\"jj/mm/aaaa hh:mm:ss[.mmm]\" attendu)";
         }
         return std::nullopt;
     }},
    {"--resume", Bit(TTool::Restaurer), false,
     [](const std::string&, TToolOptions& Into) -> std::optional<std::string> {
         Into.Resume = true;
         return std::nullopt;
     }},
    {"--preparer", Bit(TTool::Relances), true,
     [](const std::string& Value,
        TToolOptions& Into) { return ReadNonEmpty(Value, Into.Preparer, "--preparer"); }},
    {"--envoyer", Bit(TTool::Relances), false,
     [](const std::string&, TToolOptions& Into) -> std::optional<std::string> {
         Into.Envoyer = true;
         return std::nullopt;
     }},
    {"--role", Bit(TTool::Utilisateur), true,
     [](const std::string& Value, TToolOptions& Into) -> std::optional<std::string> {
         // The role's presence is what CheckUserRole looks at later, so an unreadable one must
         // stop the parse here rather than count as missing.
         Into.Role = ReadRole(Value);
         if (!Into.Role) {
             return "role inconnu pour --role : " + Value + " (lecture, saisie ou admin attendu)";
         }
         return std::nullopt;
     }},
    {"--jusqua-rupture", Bit(TTool::Restaurer), false,
     [](const std::string&, TToolOptions& Into) -> std::optional<std::string> {
         Into.UpToBreak = true;
         return std::nullopt;
     }},
}};

// utilisateur ACTION NOM: the action and the name, read from Args at First, which moves past them.
std::optional<std::string> ReadUserAction(const std::vector<std::string>& Args, size_t& First,
                                          TToolOptions& Into) {
    // The action and the name are both required: with First at 2, `--tool utilisateur supprimer
    // NOM` has exactly the 4 arguments needed, and anything shorter is refused before Args is
    // indexed.
    if (Args.size() < First + 2) {
        return std::string("utilisateur attend ajouter, supprimer ou mot-de-passe, puis NOM");
    }
    const auto action = std::find_if(UserActions.begin(), UserActions.end(),
                                     [&](const TUserAction& Action) { return Args[First] == Action.Name; });
    if (action == UserActions.end()) {
        return "action inconnue pour utilisateur : " + Args[First];
    }
    if (!IsUserName(Args[First + 1])) {
        return "nom d'utilisateur refuse : " + Args[First + 1] +
               " (1 a 64 lettres sans accent, chiffres, '.', '_', '-' ou '@')";
    }
    // The fields are filled and First is moved once both words have passed, so UserAction holds
    // one of the names in UserActions. CheckUserRole relies on that.
    Into.UserAction = Args[First];
    Into.UserName = Args[First + 1];
    First += 2;
    return std::nullopt;
}

// A user is added with a role; the other actions take none.
std::optional<std::string> CheckUserRole(const TToolOptions& Parsed) {
    // The search cannot fail after ReadUserAction has accepted the action, which is why the result
    // is used without comparing it to end(). Do not call this for another tool, whose UserAction
    // is empty.
    const auto action = std::find_if(UserActions.begin(), UserActions.end(), [&](const TUserAction& Action) {
        return Parsed.UserAction == Action.Name;
    });
    // The two must agree: ajouter without --role gives true against false, a missing role;
    // supprimer with --role gives false against true, a useless one.
    if (action->TakesRole != Parsed.Role.has_value()) {
        return std::string(action->TakesRole ? "--role manquant pour " : "--role inutile pour ") +
               action->Name;
    }
    return std::nullopt;
}

// restaurer takes one backup, or one moment.
std::optional<std::string> CheckRestaurer(const TToolOptions& Parsed) {
    // Equal sides mean both or neither. With neither, true == true is refused; with both, false ==
    // false is refused; a backup alone gives false == true and passes.
    if (Parsed.BackupFile.empty() == !Parsed.Moment.has_value()) {
        return std::string("restaurer attend SAUVEGARDE ou --au, un seul des deux");
    }
    // Reached with exactly one of the two given, so no Moment means a backup file. When both flags
    // are there, the message names --resume.
    if ((Parsed.Resume || Parsed.UpToBreak) && !Parsed.Moment) {
        return std::string(Parsed.Resume ? "--resume" : "--jusqua-rupture") + " va avec --au";
    }
    return std::nullopt;
}

// relances lists, prepares or sends: one at a time. What is sent is sent now, dated now.
std::optional<std::string> CheckRelances(const TToolOptions& Parsed) {
    // Each way of working counts for one, so `--csv --envoyer` gives 2 and is refused. Zero is
    // allowed: it is the plain list.
    const int asked = (Parsed.Csv ? 1 : 0) + (Parsed.Preparer.empty() ? 0 : 1) + (Parsed.Envoyer ? 1 : 0);
    if (asked > 1) {
        return std::string("relances : --csv, --preparer et --envoyer s'excluent");
    }
    // --au may still go with --csv, which is a form of the list.
    if (Parsed.AsAt && (Parsed.Envoyer || !Parsed.Preparer.empty())) {
        return std::string("relances : --au ne va qu'avec la liste ; les messages sont ceux d'aujourd'hui");
    }
    return std::nullopt;
}

TToolCommandLine Wrong(std::string Error) {
    return {.Options = std::nullopt, .Error = std::move(Error)};
}

} // namespace

// No tool name gives neither options nor an error, which the caller can tell from a wrong command
// line, where Error has a text.
TToolCommandLine ParseToolCommandLine(const std::vector<std::string>& Args) {
    if (Args.size() < 2 || Args[0] != "--tool") {
        return {};
    }
    const auto tool = std::find_if(ToolNames.begin(), ToolNames.end(),
                                   [&Args](const TToolName& Tool) { return Args[1] == Tool.Name; });
    if (tool == ToolNames.end()) {
        return Wrong("outil inconnu : " + Args[1]);
    }
    // Options that are not given keep the defaults of TToolOptions; the tool is set first because
    // its checks below read it.
    TToolOptions options;
    options.Tool = tool->Tool;
    // Index of the first argument not yet read: 0 is --tool and 1 is the tool's name. It moves
    // past the words whose place is fixed, and the option loop starts from there.
    size_t first = 2;
    if (tool->Tool == TTool::Releve) {
        // A word starting with -- is taken for an option, so `releve --pdf a.pdf` is told that the
        // code is missing instead of taking --pdf as the code.
        if (Args.size() == first || Args[first].starts_with("--")) {
            return Wrong("code client manquant apres releve");
        }
        options.Code = Args[first++];
    }
    if (tool->Tool == TTool::Utilisateur) {
        if (std::optional<std::string> error = ReadUserAction(Args, first, options)) {
            return Wrong(*error);
        }
    }
    // The names given so far. They catch duplicates, and later tell a given option from a default:
    // the values in Months could not show whether --de was typed.
    std::set<std::string> seen;
    for (size_t i = first; i < Args.size(); ++i) {
        // Name and tool must both match. An option that exists for another tool is thus reported
        // as unknown for this one.
        const auto option = std::find_if(Options.begin(), Options.end(), [&](const TOption& Option) {
            return Args[i] == Option.Name && (Option.Tools & Bit(tool->Tool)) != 0;
        });
        // The backup's name has no option before it and may stand before or after the options. It
        // is taken once: a second such word, or an empty one, falls through to the unknown option
        // error.
        if (option == Options.end() && tool->Tool == TTool::Restaurer && !Args[i].starts_with("--") &&
            options.BackupFile.empty() && !Args[i].empty()) {
            options.BackupFile = Args[i];
            continue;
        }
        if (option == Options.end()) {
            return Wrong(std::string("option inconnue pour ") + tool->Name + " : " + Args[i]);
        }
        if (!seen.insert(option->Name).second) {
            return Wrong("option en double : " + Args[i]);
        }
        std::string value;
        if (option->TakesValue) {
            // The next argument is the value whatever it looks like: in `--client --facture`, the
            // client is --facture. Moving i here also keeps the loop from reading the value as an
            // option.
            if (++i == Args.size()) {
                return Wrong(std::string("valeur manquante apres ") + option->Name);
            }
            value = Args[i];
        }
        if (std::optional<std::string> error = option->Read(value, options)) {
            return Wrong(*error);
        }
    }
    // One bound alone would silently pair with a default the user never sees.
    if (seen.contains("--de") != seen.contains("--a")) {
        return Wrong("--de et --a vont ensemble");
    }
    // Tested for each tool, so the default range of TMonthRange must hold at least one month, or
    // every command line would be refused here.
    if (options.Months.Count() == 0) {
        return Wrong("le mois de --a precede celui de --de");
    }
    if (WritesPdf(tool->Tool) && options.Pdf.empty()) {
        return Wrong(std::string("--pdf manquant pour ") + tool->Name);
    }
    // Only a country is divided into parts.
    if (seen.contains("--ville") && !seen.contains("--pays")) {
        return Wrong("--ville va avec --pays");
    }
    // The checks of one tool wait for the end of the loop because they compare options that may
    // come in any order.
    if (options.Tool == TTool::Restaurer) {
        if (std::optional<std::string> error = CheckRestaurer(options)) {
            return Wrong(*error);
        }
    }
    if (options.Tool == TTool::Relances) {
        if (std::optional<std::string> error = CheckRelances(options)) {
            return Wrong(*error);
        }
    }
    // This is where `utilisateur ajouter NOM` without --role is caught, since the loop sees just
    // the options that are present.
    if (options.Tool == TTool::Utilisateur) {
        if (std::optional<std::string> error = CheckUserRole(options)) {
            return Wrong(*error);
        }
    }
    return {.Options = options, .Error = ""};
}

// Tool must have a row in ToolNames: the row found is used without a check.
std::string ToolName(TTool Tool) {
    return std::find_if(ToolNames.begin(), ToolNames.end(),
                        [Tool](const TToolName& Name) { return Name.Tool == Tool; })
        ->Name;
}

void WriteToolUsage(std::ostream& Err) {
    constexpr size_t NameWidth = 24;
    Err << "usage : kestrune_server --tool NOM [OPTIONS], dans le dossier de travail du serveur\n";
    for (const TToolName& tool : ToolNames) {
        // Pads the name to 24 columns: journal has 7 letters and gets 17 spaces,
        // historique-situations has 21 and gets 3. A name must not be longer than NameWidth, as
        // the unsigned subtraction would wrap to a huge count.
        Err << "  " << tool.Name << std::string(NameWidth - std::string(tool.Name).size(), ' ')
            << tool.Description << "\n";
        // The synopsis goes on its own line under the description, at column 26: the two leading
        // spaces plus NameWidth. A tool without options gets no second line.
        if (*tool.Synopsis != '\0') {
            Err << std::string(NameWidth + 2, ' ') << tool.Synopsis << "\n";
        }
    }
    Err << "FICHIER : un graphique PNG ou SVG selon son extension (.png ou .svg)\n";
    Err << "DOSSIER : cree au besoin ; un fichier CODE.pdf par client, PAYS.pdf ou PAYS-VILLE.pdf pour le "
           "pays\n";
    Err << "DOSSIER de relances : cree au besoin ; un message CODE.eml par client a relancer\n";
    Err << "SAUVEGARDE : un nom de fichier de Data/Sauvegardes (voir sauvegardes), ou un chemin\n";
}
