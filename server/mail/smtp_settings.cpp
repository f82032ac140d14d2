/*
 * Turns section [smtp] into checked relay settings and loads the password from its file. Each
 * reader answers with a sentence for the operator when it refuses, and with nothing on success.
 * ReadSmtpRelay runs the two in order and opens the password file only for settings that passed
 * and name a user. Smtp is filled field by field as the checks go, so after a refusal it may be
 * half filled and must not be used.
 */
#include "smtp_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lini_manager_unit.h"
#include "lstring_manager_unit.h"

namespace {

// A host name or an IPv4 address; nothing a URL could read as more than a host.
bool IsHostName(const std::string& Host) {
    if (Host.empty() || Host.size() > 253 || Host.front() == '-' || Host.front() == '.') {
        return false;
    }
    for (const char c : Host) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.')) {
            return false;
        }
    }
    return true;
}

constexpr size_t MaxPasswordBytes = 4096;

} // namespace

bool IsLoopbackHost(const std::string& Host) {
    return Host == "localhost" || Host == "::1" || Host == "[::1]" ||
           (Host.starts_with("127.") && SM.FieldCount(Host, '.') == 4);
}

std::optional<std::string> ReadSmtpSettings(const TIniManager& Settings, TSmtpSettings& Smtp) {
    const char* const section = TSmtpSettings::Section;
    Smtp.Serveur = SM.MonTrim(Settings.Get(section, "Serveur"), ' ');
    // The bracketed IPv6 loopback is compared by itself because IsHostName admits neither brackets
    // nor colons.
    if (!IsHostName(Smtp.Serveur) && Smtp.Serveur != "[::1]") {
        return "[smtp] Serveur n'est pas un nom d'hote : " + Smtp.Serveur;
    }
    const std::string port = SM.MonTrim(Settings.Get(section, "Port"), ' ');
    // An empty Port leaves the value Smtp already holds, 587 in a fresh structure.
    if (!port.empty()) {
        // Text that is no integer becomes 0, so the one range check refuses it too. The check must
        // come before the cast: 70000 would wrap to 4464 in 16 bits.
        const int32_t value = SM.IsAInteger(port) ? SM.MyStrToInt(port) : 0;
        if (value < 1 || value > 65535) {
            return "[smtp] Port illisible : " + port;
        }
        Smtp.Port = static_cast<uint16_t>(value);
    }
    const std::string chiffrement = SM.MonTrim(Settings.Get(section, "Chiffrement"), ' ');
    // Only the exact word "non" turns STARTTLS off; an empty or misspelt value keeps it on.
    Smtp.StartTls = chiffrement != "non";
    if (!Smtp.StartTls && !IsLoopbackHost(Smtp.Serveur)) {
        return "[smtp] Chiffrement=non n'est permis que pour un relais sur cette machine, pas pour " +
               Smtp.Serveur;
    }
    Smtp.Utilisateur = SM.MonTrim(Settings.Get(section, "Utilisateur"), ' ');
    Smtp.FichierMotDePasse = SM.MonTrim(Settings.Get(section, "FichierMotDePasse"), ' ');
    if (!Smtp.Utilisateur.empty() && Smtp.FichierMotDePasse.empty()) {
        return std::string("[smtp] FichierMotDePasse manquant pour l'utilisateur");
    }
    return std::nullopt;
}

std::optional<std::string> ReadSmtpPassword(const std::string& FileName, std::string& Password) {
    // A symbolic link in the last place of the path makes open fail. The checks below look at the
    // open descriptor, not at the name, so the file checked is the file read even if the name is
    // given to another meanwhile.
    const int fd = open(FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return "mot de passe smtp illisible : " + FileName + " : " + std::strerror(errno);
    }
    struct stat info {};
    std::optional<std::string> refusal;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal = "mot de passe smtp : " + FileName + " n'est pas un fichier";
    } else if (info.st_uid != geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        refusal = "mot de passe smtp : " + FileName +
                  " doit appartenir a l'utilisateur du serveur et n'etre lisible que par lui (chmod 600)";
    } else {
        // One byte more than the limit: a read of 4097 bytes shows that the file is too long, and
        // it is refused instead of cut short.
        std::string text(MaxPasswordBytes + 1, '\0');
        const ssize_t read = ::read(fd, text.data(), text.size());
        if (read < 0 || static_cast<size_t>(read) > MaxPasswordBytes) {
            refusal = "mot de passe smtp illisible : " + FileName;
        } else {
            text.resize(static_cast<size_t>(read));
            // Strips every CR and LF at the end, so "abc\r\n" gives "abc"; blanks stay part of the
            // password.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            // Password is written here only; a refusal leaves it as it was.
            Password = std::move(text);
        }
    }
    close(fd);
    return refusal;
}

std::optional<std::string> ReadSmtpRelay(const TIniManager& Settings, TSmtpSettings& Smtp,
                                         std::string& Password) {
    std::optional<std::string> wrong = ReadSmtpSettings(Settings, Smtp);
    if (!wrong && !Smtp.Utilisateur.empty()) {
        wrong = ReadSmtpPassword(Smtp.FichierMotDePasse, Password);
    }
    return wrong;
}
