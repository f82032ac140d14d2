/*
 * Hashes and checks passwords and makes and compares random secrets. The functions that need
 * libsodium's hashing or random source start it first and throw if it cannot start.
 */
#include "password_hash.h"

#include <sodium.h>
#include <stdexcept>

namespace {

// Every call starts here: sodium_init is cheap once done, and safe to call from any thread.
void InitSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium ne demarre pas");
    }
}

constexpr size_t TokenBytes = 32;

} // namespace

std::optional<std::string> HashPassword(const std::string& Password) {
    InitSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, Password.data(), Password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::nullopt;
    }
    // The text carries its own salt and costs, so nothing else has to be stored for
    // PasswordMatches.
    return std::string(hash);
}

bool PasswordMatches(const std::string& Hash, const std::string& Password) {
    InitSodium();
    return IsPasswordHash(Hash) &&
           crypto_pwhash_str_verify(Hash.c_str(), Password.data(), Password.size()) == 0;
}

bool IsPasswordHash(const std::string& Text) {
    // A zero byte is refused because the verify call reads a C string and would stop there.
    return Text.starts_with(crypto_pwhash_argon2id_STRPREFIX) && Text.size() < crypto_pwhash_STRBYTES &&
           Text.find('\0') == std::string::npos;
}

std::string RandomToken() {
    InitSodium();
    unsigned char bytes[TokenBytes];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits a byte, 64 in all, and the final zero.
    char hex[TokenBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string(hex);
}

bool SameSecret(const std::string& A, const std::string& B) {
    // Sizes come first, as sodium_memcmp reads the same count from both.
    return A.size() == B.size() && sodium_memcmp(A.data(), B.data(), A.size()) == 0;
}
