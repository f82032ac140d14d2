/*
 * Reads a new password and refuses one that is missing, too short or typed differently the second
 * time. ReadNewPassword takes a single plain line from a script, or goes through Typed twice at a
 * terminal, where TNoEcho hides the typing and restores the settings on leaving.
 */
#include "password_prompt.h"

#include <istream>
#include <ostream>
#include <termios.h>
#include <unistd.h>

namespace {

// Echo off at the terminal for the life of the scope.
class TNoEcho {
public:
    TNoEcho() {
        fSaved = ::tcgetattr(STDIN_FILENO, &fPrevious) == 0;
        if (fSaved) {
            termios quiet = fPrevious;
            // TCSAFLUSH also drops input typed but not yet read, so keys pressed before the prompt
            // do not enter the password.
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~TNoEcho() {
        if (fSaved) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &fPrevious);
        }
    }
    TNoEcho(const TNoEcho&) = delete;
    TNoEcho& operator=(const TNoEcho&) = delete;

private:
    termios fPrevious{};
    bool fSaved = false;
};

std::optional<std::string> ReadLine(std::istream& In) {
    std::string line;
    if (!std::getline(In, line)) {
        return std::nullopt;
    }
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> Typed(std::istream& In, std::ostream& Err, const char* Prompt) {
    Err << Prompt << std::flush;
    const TNoEcho noEcho;
    std::optional<std::string> line = ReadLine(In);
    // The user's own Enter is not echoed, so the line is ended here.
    Err << "\n";
    return line;
}

} // namespace

std::optional<std::string> ReadNewPassword(std::istream& In, std::ostream& Err, bool FromTerminal) {
    std::optional<std::string> password = FromTerminal ? Typed(In, Err, "Mot de passe : ") : ReadLine(In);
    if (!password) {
        Err << "mot de passe non lu\n";
        return std::nullopt;
    }
    if (password->size() < MinPasswordLength) {
        Err << "mot de passe trop court (" << MinPasswordLength << " caracteres au moins)\n";
        return std::nullopt;
    }
    // An input that ends before the confirmation gives no value, which differs from any password
    // and is refused too.
    if (FromTerminal && Typed(In, Err, "Confirmez : ") != password) {
        Err << "les deux mots de passe different\n";
        return std::nullopt;
    }
    return password;
}
