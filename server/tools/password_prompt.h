#pragma once
// The new password of a web user, for `--tool utilisateur`: typed at the terminal without echo, and
// typed twice, or read as the first line of standard input when that is not a terminal (a script).
#include <iosfwd>
#include <optional>
#include <string>

// Shorter passwords are refused: a guess per sign-in is slow, a stolen file is not.
constexpr size_t MinPasswordLength = 8;

// The password, or none with the cause on Err (too short, the two typings differ, nothing to read).
std::optional<std::string> ReadNewPassword(std::istream& In, std::ostream& Err, bool FromTerminal);
