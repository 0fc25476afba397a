// libsodium behind the small set of calls the service needs.
#include "refservice/Secrets.h"

#include "refservice/Form.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <thread>

namespace refservice::secrets {
namespace {

// Both limits are written into each new hash, so changing them affects only passwords hashed
// afterwards.
constexpr unsigned long long password_ops = 2;
constexpr std::size_t password_memory = 19u * 1024u * 1024u;

std::string hex(const unsigned char* data, std::size_t size)
{
    // sodium_bin2hex also writes a closing null, hence the extra byte: 32 bytes need room for 65
    // characters, and pop_back leaves 64.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

// Each hash holds its memory while it runs, so the hashes run at once are bounded by the cores the service may
// run on (more would only wait for a core), and so is the line of callers waiting for a turn: past it a caller is
// refused at once instead of holding its connection.
class HashingTurns {
public:
    // m_line is computed from m_turns, so m_turns must stay declared first. With 4 cores, 4 hashes
    // run and up to 32 callers wait.
    HashingTurns() : m_turns(cores()), m_line(8 * m_turns) { }

    class Turn {
    public:
        explicit Turn(HashingTurns& turns) : m_turns(turns) { m_turns.take(); }
        ~Turn() { m_turns.give_back(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        HashingTurns& m_turns;
    };

    std::size_t turns() const { return m_turns; }

private:
    static std::size_t cores()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return static_cast<std::size_t>(CPU_COUNT(&set));
        // hardware_concurrency may return 0; with no turns and no line, take() would refuse every
        // caller, so the count is at least 1.
        return std::max(1u, std::thread::hardware_concurrency());
    }

    void take()
    {
        std::unique_lock lock(m_mutex);
        // Tested before any count changes: a throw here also ends Turn's constructor, so its
        // destructor never gives back a turn that was not taken.
        if (m_running >= m_turns && m_waiting >= m_line)
            throw Refusal("The service is busy. Please try again in a moment");
        ++m_waiting;
        // The wait releases the mutex, and a newcomer may take a freed turn before the woken
        // caller does, so the condition is tested again on each wake.
        m_free.wait(lock, [this] { return m_running < m_turns; });
        --m_waiting;
        ++m_running;
    }

    void give_back()
    {
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_free.notify_one();
    }

    const std::size_t m_turns;
    const std::size_t m_line;
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::size_t m_running = 0;
    std::size_t m_waiting = 0;
};

HashingTurns& hashing_turns()
{
    static HashingTurns turns;
    return turns;
}

} // namespace

std::size_t hashes_at_once()
{
    return hashing_turns().turns();
}

void initialise()
{
    // A repeated call returns 1, which is no failure; only a negative result is.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::string hash_password(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    const HashingTurns::Turn turn(hashing_turns());
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), password_ops, password_memory, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The text carries its own salt and limits, so verify_password needs nothing else stored.
    return out;
}

bool verify_password(const std::string& hash, std::string_view password)
{
    // An empty hash matches no password and is answered without taking a turn.
    if (hash.empty())
        return false;
    const HashingTurns::Turn turn(hashing_turns());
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
    // No key or salt is used, so equal texts give equal digests.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    return hex(out, sizeof out);
}

std::string random_code(int digits)
{
    std::string code;
    // Digits are appended as text, so leading zeros stay: 0, 4, 7, 1 gives "0471".
    for (int i = 0; i < digits; ++i)
        code += static_cast<char>('0' + randombytes_uniform(10));
    return code;
}

bool same(std::string_view a, std::string_view b)
{
    // Sizes are compared first because sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace refservice::secrets
