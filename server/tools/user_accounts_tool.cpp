/*
 * Carries out the account commands on a TUserAccounts: each loads the accounts first, and a change
 * is made in memory, saved, and then reported by a line. Load, Save and Existing put their own
 * errors in the trace, so the commands simply stop with false when one of them fails.
 */
#include "user_accounts_tool.h"

#include "ltrace_unit.h"
#include "web/password_hash.h"

namespace {
const char* const Who = "kestrune_server --tool utilisateur :";
}

// Accounts and Output are kept as references, so both must outlive the tool.
TUserAccountsTool::TUserAccountsTool(TUserAccounts& Accounts, const TToolOutput& Output,
                                     std::function<std::optional<std::string>()> ReadPassword)
    : fAccounts(Accounts), fOutput(Output), fReadPassword(std::move(ReadPassword)) {}

bool TUserAccountsTool::Load() {
    std::string cause;
    if (!fAccounts.Load(cause)) {
        M.Error(Who, cause);
        return false;
    }
    return true;
}

bool TUserAccountsTool::Save() {
    std::string cause;
    if (!fAccounts.Save(cause)) {
        M.Error(Who, "comptes non enregistres :", cause);
        return false;
    }
    return true;
}

// A missing password adds no message, as ReadPassword has told the cause; a failed hash is
// reported here.
std::optional<std::string> TUserAccountsTool::NewHash() {
    const std::optional<std::string> password = fReadPassword();
    if (!password) {
        return std::nullopt;
    }
    std::optional<std::string> hash = HashPassword(*password);
    if (!hash) {
        M.Error(Who, "memoire insuffisante pour l'empreinte du mot de passe");
    }
    return hash;
}

const TUserAccount* TUserAccountsTool::Existing(const std::string& Name) {
    const TUserAccount* account = fAccounts.Find(Name);
    if (account == nullptr) {
        M.Error(Who, "utilisateur inconnu :", Name);
    }
    return account;
}

bool TUserAccountsTool::Ajouter(const std::string& Name, TUserRole Role) {
    if (!Load()) {
        return false;
    }
    // Refused before the password is asked for, and before Put could touch the existing account's
    // role and hash.
    if (fAccounts.Find(Name) != nullptr) {
        M.Error(Who, "utilisateur deja present :", Name);
        return false;
    }
    const std::optional<std::string> hash = NewHash();
    if (!hash) {
        return false;
    }
    fAccounts.Put({Name, Role, *hash});
    // The line is written after the save, so it never announces an account that was not stored.
    if (!Save()) {
        return false;
    }
    fOutput.WriteLine("utilisateur " + Name + " ajoute, role " + RoleName(Role));
    return true;
}

bool TUserAccountsTool::Supprimer(const std::string& Name) {
    // Load must come first: the name is looked up in the accounts it has just read.
    if (!Load() || Existing(Name) == nullptr) {
        return false;
    }
    fAccounts.Remove(Name);
    if (!Save()) {
        return false;
    }
    fOutput.WriteLine("utilisateur " + Name + " supprime");
    return true;
}

bool TUserAccountsTool::MotDePasse(const std::string& Name) {
    if (!Load()) {
        return false;
    }
    const TUserAccount* account = Existing(Name);
    if (account == nullptr) {
        return false;
    }
    // The role is copied before Put changes the accounts, so that the pointer is not needed
    // afterwards and the new password leaves the role as it was.
    const TUserRole role = account->Role;
    const std::optional<std::string> hash = NewHash();
    if (!hash) {
        return false;
    }
    fAccounts.Put({Name, role, *hash});
    if (!Save()) {
        return false;
    }
    fOutput.WriteLine("mot de passe de " + Name + " change");
    return true;
}

// With no accounts it writes no line and still answers true.
bool TUserAccountsTool::Lister() {
    if (!Load()) {
        return false;
    }
    for (const TUserAccount& account : fAccounts.Accounts()) {
        fOutput.WriteLine(account.Name + " " + RoleName(account.Role));
    }
    return true;
}
