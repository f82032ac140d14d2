#pragma once
// Passwords and secrets of the web service, through libsodium: Argon2id hashes in its own text form
// ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"), which names the algorithm and its costs so that a hash
// made today still checks after the costs are raised; random tokens for sessions and their CSRF
// checks; and comparisons that take the same time whatever the texts share.
#include <optional>
#include <string>

// The hash of Password; none when the system could not give the memory the hashing needs.
std::optional<std::string> HashPassword(const std::string& Password);
// Whether Password is the one Hash was made from; false for a text that is not such a hash.
bool PasswordMatches(const std::string& Hash, const std::string& Password);
// A hash in the form HashPassword makes.
bool IsPasswordHash(const std::string& Text);
// 256 random bits, as 64 hexadecimal digits.
std::string RandomToken();
// Whether A and B are the same text, in a time that tells nothing of where they differ.
bool SameSecret(const std::string& A, const std::string& B);
