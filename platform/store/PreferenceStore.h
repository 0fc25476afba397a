// The preference store: typed values by key, kept in memory and committed to an SQLite file on save.
#pragma once

#include "platform/money/Amount.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

enum class PrefKind { text, integer, real };

struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::text;
    std::string text;
    std::int32_t integer = 0;
    double real = 0; // a float, or an amount's nearest double (the file holds doubles either way)
};

// Reads and writes go to memory at once; save() commits every change since the last save in one SQLite
// transaction (rollback journal, synchronous=FULL), so a process that dies at any moment leaves the file
// holding exactly what the last completed save committed. The destructor saves what is still pending.
class PreferenceStore {
public:
    // Opens or creates the store file (a missing parent directory is created 0700, a new file 0600).
    // Throws std::runtime_error naming the file if it cannot.
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::string get_string(std::string_view key) const; // "" when absent or of another kind
    std::int32_t get_int(std::string_view key) const;   // 0 when absent or of another kind
    float get_float(std::string_view key) const;        // 0 when absent or of another kind
    // An amount kept as a float entry: 0 when absent, of another kind or no amount. A value an older client
    // stored as a float is read to its nearest paisa.
    Amount get_amount(std::string_view key) const;
    void set_string(std::string_view key, std::string_view value);
    void set_int(std::string_view key, std::int32_t value);
    void set_float(std::string_view key, float value);
    void set_amount(std::string_view key, Amount value);
    bool has_key(std::string_view key) const;
    void remove(std::string_view key);
    // Commits everything written or removed since the last save in one transaction. Throws
    // std::runtime_error when the commit fails; the changes then stay pending.
    void save();
    // Runs after each commit of a save: where the file lives in memory until it is copied out (the browser's
    // IndexedDB), the copy follows every save.
    void on_saved(std::function<void()> fn) { m_on_saved = std::move(fn); }
    // Every stored value (pending writes included), sorted by key.
    std::vector<PrefEntry> entries() const;

private:
    using Database = std::unique_ptr<sqlite3, void (*)(sqlite3*)>;

    PreferenceStore(std::filesystem::path file, Database db);
    void load();
    void set(PrefEntry entry);
    const PrefEntry* find(std::string_view key, PrefKind kind) const;

    std::filesystem::path m_file;
    Database m_db;
    std::map<std::string, PrefEntry, std::less<>> m_values;
    std::set<std::string, std::less<>> m_pending;
    std::function<void()> m_on_saved;
};

}
