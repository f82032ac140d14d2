#pragma once
// `--tool utilisateur` and `--tool utilisateurs`: the web service's accounts, managed from the
// command line. A change is written to ./Data/Utilisateurs.txt whole or not at all; a running
// server reads the file again at its next request.
#include <functional>
#include <optional>
#include <string>

#include "tool_output.h"
#include "web/user_accounts.h"

class TUserAccountsTool {
public:
    // ReadPassword gives a new password, or none (its cause already told).
    TUserAccountsTool(TUserAccounts& Accounts, const TToolOutput& Output,
                      std::function<std::optional<std::string>()> ReadPassword);

    // Each false, with the cause in the trace, when nothing was changed.
    bool Ajouter(const std::string& Name, TUserRole Role);
    bool Supprimer(const std::string& Name);
    bool MotDePasse(const std::string& Name);
    // One line per user: its name and its role, never its hash.
    bool Lister();

private:
    bool Load();
    bool Save();
    // The hash of a password read now; none when none was read or it could not be hashed.
    std::optional<std::string> NewHash();
    const TUserAccount* Existing(const std::string& Name);

    TUserAccounts& fAccounts;
    const TToolOutput& fOutput;
    std::function<std::optional<std::string>()> fReadPassword;
};
