// The store: writes from many threads each commit or roll back on their own, on SQLite's group commit and on
// PostgreSQL's transactions alike, and SQLite's log stays bounded and synced.
#include "refservice/Checkpointer.h"
#include "refservice/Database.h"
#include "refservice/Postgres.h"
#include "tests/refservice/TestStores.h"
#include "tests/support/Processes.h"
#include "tests/support/SyncWatchVfs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using StoreOnBoth = refservice_test::StoreTest;

INSTANTIATE_TEST_SUITE_P(BothStores, StoreOnBoth, refservice_test::both_stores, refservice_test::store_name);

TEST_P(StoreOnBoth, ConcurrentWritesRollBackOnlyTheOneThatThrew)
{
    refservice::Database& database = this->database();
    database.write(
        [&](refservice::Transaction& tx) { tx.exec("CREATE TABLE rows(" + id_column() + ", value INTEGER)"); });

    constexpr int threads = 8;
    constexpr int writes = 200;
    std::atomic<int> refused { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < writes; ++i) {
                const int value = t * writes + i;
                try {
                    const auto id = database.write([&](refservice::Transaction& tx) {
                        tx.exec("INSERT INTO rows(value) VALUES(?)", value);
                        // Every seventh write fails after its insert: the insert must not survive.
                        if (value % 7 == 0)
                            throw std::runtime_error("refused");
                        return tx.last_insert_id();
                    });
                    EXPECT_GT(id, 0);
                } catch (const std::runtime_error&) {
                    ++refused;
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    const int total = threads * writes;
    int expected_refused = 0;
    for (int v = 0; v < total; ++v)
        expected_refused += v % 7 == 0;
    EXPECT_EQ(refused, expected_refused);
    database.read([&](refservice::Transaction& tx) {
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM rows"), total - expected_refused);
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM rows WHERE value % 7 = 0"), 0);
    });
}

// The routines read a row and then write what they computed from it; no two writes may both read the same
// balance. SQLite's one writer runs them one after another; PostgreSQL's serialisable transactions run one again
// when it met another.
TEST_P(StoreOnBoth, ReadThenWriteOfOneRowLosesNoUpdate)
{
    refservice::Database& database = this->database();
    database.write([](refservice::Transaction& tx) {
        tx.exec("CREATE TABLE wallets(account INTEGER PRIMARY KEY, paise INTEGER NOT NULL)");
        tx.exec("INSERT INTO wallets VALUES(?, ?)", 1, 0);
    });
    constexpr int threads = 8;
    constexpr int writes = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < writes; ++i) {
                database.write([](refservice::Transaction& tx) {
                    const std::int64_t paise = tx.integer("SELECT paise FROM wallets WHERE account = ?", 1).value();
                    tx.exec("UPDATE wallets SET paise = ? WHERE account = ?", paise + 100, 1);
                    EXPECT_EQ(tx.changes(), 1);
                });
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(database.read([](refservice::Transaction& tx) { return tx.integer("SELECT paise FROM wallets"); }),
        threads * writes * 100);
}

// A transaction opens together with its first statement; one that fails there, or ends before it ran any, must
// leave its connection as it found it, so that the next transaction on it neither fails nor inherits anything.
TEST_P(StoreOnBoth, ATransactionThatFailsAtOrBeforeItsFirstStatementLeavesTheStoreUsable)
{
    refservice::Database& database = this->database();
    database.write(
        [&](refservice::Transaction& tx) { tx.exec("CREATE TABLE rows(" + id_column() + ", value INTEGER)"); });
    const struct {
        const char* what;
        std::function<void(refservice::Transaction&)> body;
    } failures[] = {
        { "refused before any statement", [](refservice::Transaction&) { throw std::runtime_error("refused"); } },
        { "a first statement the store rejects",
            [](refservice::Transaction& tx) { tx.exec("INSERT INTO no_such_table VALUES(1)"); } },
        { "a first statement that breaks a rule",
            [](refservice::Transaction& tx) { tx.exec("INSERT INTO rows(id, value) VALUES(1, 1), (1, 2)"); } },
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        EXPECT_ANY_THROW(database.write(failure.body));
        EXPECT_ANY_THROW(database.read(failure.body));
        database.write([](refservice::Transaction& tx) { tx.exec("INSERT INTO rows(value) VALUES(?)", 7); });
    }
    EXPECT_THROW(database.read([](refservice::Transaction& tx) { tx.exec("SELECT * FROM no_such_table"); }),
        refservice::DatabaseError);
    database.read([](refservice::Transaction& tx) {
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM rows WHERE value = 7"), 3);
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM rows"), 3);
    });
}

// What a statement is given comes back unchanged: large amounts, texts with quotes, question marks and rupee
// signs, and NULL.
TEST_P(StoreOnBoth, ValuesComeBackAsBound)
{
    refservice::Database& database = this->database();
    const std::string text = "It's ₹5 ? \"quoted\"";
    constexpr std::int64_t large = 9'000'000'000'000'123;
    const auto id = database.write([&](refservice::Transaction& tx) {
        // BIGINT is SQLite's INTEGER and PostgreSQL's 64-bit integer.
        tx.exec("CREATE TABLE notes(" + id_column() + ", amount BIGINT, body TEXT, spare TEXT)");
        tx.exec("INSERT INTO notes(amount, body, spare) VALUES(?, ?, ?)", large, text, nullptr);
        return tx.last_insert_id();
    });
    EXPECT_EQ(id, 1);
    database.read([&](refservice::Transaction& tx) {
        auto row = tx.query("SELECT amount, body, spare, '?' FROM notes WHERE id = ? AND body = ?", id, text);
        ASSERT_TRUE(row.step());
        EXPECT_EQ(row.integer(0), large);
        EXPECT_EQ(row.text(1), text);
        EXPECT_TRUE(row.is_null(2));
        EXPECT_FALSE(row.is_null(1));
        EXPECT_EQ(row.text(3), "?");
        EXPECT_FALSE(row.step());
        EXPECT_EQ(tx.integer("SELECT amount FROM notes WHERE id = ?", id + 1), std::nullopt);
    });
}

TEST(PostgresStore, NumbersEveryPlaceholderOutsideQuotes)
{
    const struct {
        const char* sql;
        const char* numbered;
        int parameters;
    } cases[] = {
        { "SELECT 1", "SELECT 1", 0 },
        { "SELECT ? + ?", "SELECT $1 + $2", 2 },
        { "UPDATE a SET b = b + ?1 WHERE id = ?2 AND b + ?1 >= 0",
            "UPDATE a SET b = b + $1 WHERE id = $2 AND b + $1 >= 0", 2 },
        { "SELECT ?2, ?, ?1", "SELECT $2, $3, $1", 3 },
        { "UPDATE a SET b = ? WHERE c = '?' AND d = ?", "UPDATE a SET b = $1 WHERE c = '?' AND d = $2", 2 },
        { "SELECT \"odd?name\", ? FROM t WHERE x = 'it''s ?'", "SELECT \"odd?name\", $1 FROM t WHERE x = 'it''s ?'",
            1 },
    };
    for (const auto& c : cases) {
        const refservice::NumberedStatement numbered = refservice::numbered_placeholders(c.sql);
        EXPECT_EQ(numbered.sql, c.numbered) << c.sql;
        EXPECT_EQ(numbered.parameters, c.parameters) << c.sql;
    }
}

// Writers that never pause leave the log no moment at which it is all copied back; it must still be started over
// instead of growing with everything ever written.
TEST(Database, LogStaysBoundedUnderSteadyWrites)
{
    test_support::TempDir dir;
    const auto file = dir.path() / "store.db";
    refservice::Database database(file);
    database.write(
        [](refservice::Transaction& tx) { tx.exec("CREATE TABLE blobs(id INTEGER PRIMARY KEY, data TEXT)"); });

    // The log may pass its limit by the groups committed while the writer learns of it. Three times the bound is
    // written in all, in writes of 16 pages that replace each other, so the store itself stays small.
    constexpr std::uintmax_t page = 4096;
    constexpr std::uintmax_t bound
        = (refservice::Checkpointer::limit_pages + refservice::Checkpointer::restart_pages) * page;
    const std::string data(16 * page - 256, 'x');
    constexpr int threads = 4;
    const int writes = static_cast<int>(3 * bound / (16 * page) / threads);
    std::atomic<std::uintmax_t> largest { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < writes; ++i) {
                database.write([&](refservice::Transaction& tx) {
                    tx.exec("REPLACE INTO blobs(id, data) VALUES(?, ?)", t * 4 + i % 4, data);
                });
                std::error_code error;
                const auto size = std::filesystem::file_size(file.string() + "-wal", error);
                if (!error && size > largest)
                    largest = size;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    EXPECT_LT(largest.load(), bound);
    database.read(
        [&](refservice::Transaction& tx) { EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM blobs"), threads * 4); });
}

// A write returns only once its group's log is on disk: a reply that says money moved must survive a power cut.
TEST(Database, AWriteReturnsOnlyOnceItsLogIsSynced)
{
    const test_support::SyncWatchVfs watch;
    test_support::TempDir dir;
    refservice::Database database(dir.path() / "store.db");
    database.write(
        [](refservice::Transaction& tx) { tx.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, data TEXT)"); });
    EXPECT_FALSE(watch.log_has_unsynced_writes());

    // A row on one page, and one that spans many, each written alone so nothing else is in flight at the check.
    for (const std::size_t size : { std::size_t { 10 }, std::size_t { 64 * 1024 } }) {
        const int syncs_before = watch.log_syncs();
        database.write(
            [&](refservice::Transaction& tx) { tx.exec("INSERT INTO rows(data) VALUES(?)", std::string(size, 'x')); });
        EXPECT_FALSE(watch.log_has_unsynced_writes()) << size << " bytes";
        EXPECT_GT(watch.log_syncs(), syncs_before) << size << " bytes";
    }
}

} // namespace
