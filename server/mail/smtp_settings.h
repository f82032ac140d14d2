#pragma once
// The office's mail relay, from section [smtp] of the settings: Serveur, Port, Chiffrement (STARTTLS,
// required unless "non", which only a relay on this machine may have), Utilisateur (no
// authentication when empty) and FichierMotDePasse, the file that holds the password, which only the
// server's user may read: the password itself is never in the settings, never in a log or trace.
#include <cstdint>
#include <optional>
#include <string>

class TIniManager;

struct TSmtpSettings {
    static constexpr const char* Section = "smtp";

    std::string Serveur;
    uint16_t Port = 587;
    bool StartTls = true;
    std::string Utilisateur;
    std::string FichierMotDePasse;
};

// The relay of Settings; what is wrong with it when it cannot be used as written.
std::optional<std::string> ReadSmtpSettings(const TIniManager& Settings, TSmtpSettings& Smtp);

// The password of the file, its last line break removed; what is wrong when the file cannot be read,
// is not a plain file, or others than its owner, the server's user, could read or change it.
std::optional<std::string> ReadSmtpPassword(const std::string& FileName, std::string& Password);

// Both: the relay, and its password when it names a user.
std::optional<std::string> ReadSmtpRelay(const TIniManager& Settings, TSmtpSettings& Smtp,
                                         std::string& Password);

// Whether Host names this machine: 127.0.0.0/8, ::1 or localhost.
bool IsLoopbackHost(const std::string& Host);
