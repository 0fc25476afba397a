// libsodium behind the small set of calls the service needs.
#include "refservice/Secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace refservice::secrets {
namespace {

// Wraps libsodium for password hashing, random tokens and codes, digests and comparison.
// initialise has to run before the other functions. Passwords get the slow, salted Argon2id, while
// digest is fast and gives the same text the same result, so a stored digest can be looked up by
// equality.
constexpr unsigned long long password_ops = 2;
constexpr std::size_t password_memory = 19u * 1024u * 1024u;

std::string hex(const unsigned char* data, std::size_t size)
{
    // The extra byte holds the terminator sodium_bin2hex writes: 32 bytes need 65 characters, and
    // pop_back leaves 64.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

} // namespace

void initialise()
{
    // sodium_init returns 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::string hash_password(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), password_ops, password_memory, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The string carries its salt and cost settings, so hashes made under other settings still
    // verify.
    return out;
}

bool verify_password(const std::string& hash, std::string_view password)
{
    if (hash.empty())
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string random_token()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string digest(std::string_view text)
{
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    return hex(out, sizeof out);
}

std::string random_code(int digits)
{
    std::string code;
    // Digits are drawn singly and kept as text, so leading zeros survive, as in 0042.
    for (int i = 0; i < digits; ++i)
        code += static_cast<char>('0' + randombytes_uniform(10));
    return code;
}

bool same(std::string_view a, std::string_view b)
{
    // Sizes are compared first because sodium_memcmp reads a.size() bytes from both; its time does
    // not depend on where they differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace refservice::secrets
