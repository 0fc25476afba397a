// The service's tables on both stores: made again on every start without harm, and numbering each player's
// history rows by themselves, oldest first.
#include "refservice/Ledger.h"
#include "refservice/Schema.h"
#include "tests/refservice/TestStores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using refservice::Transaction;

using SchemaOnBoth = refservice_test::StoreTest;

INSTANTIATE_TEST_SUITE_P(BothStores, SchemaOnBoth, refservice_test::both_stores, refservice_test::store_name);

TEST_P(SchemaOnBoth, HistoryRowsArePlacedPerPlayerAndASecondStartKeepsThem)
{
    refservice::create_schema(database());
    const auto add_account = [](Transaction& tx, const std::string& promocode) {
        tx.exec("INSERT INTO accounts(name, promocode, created_at) VALUES(?, ?, ?)", "Player", promocode, 1);
        return tx.last_insert_id();
    };
    const auto deposit = [](Transaction& tx, std::int64_t account, const std::string& reference) {
        tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, created_at) VALUES(?, ?, ?, ?, ?)",
            account, 10000, "UPI", reference, 1);
    };
    database().write([&](Transaction& tx) {
        const std::int64_t first = add_account(tx, "P1");
        const std::int64_t second = add_account(tx, "P2");
        deposit(tx, first, "REF000000001");
        deposit(tx, second, "REF000000002");
        deposit(tx, first, "REF000000003");
    });
    refservice::create_schema(database());
    database().write([&](Transaction& tx) { deposit(tx, 1, "REF000000004"); });

    const std::vector<std::pair<std::string, std::int64_t>> expected
        = { { "REF000000001", 1 }, { "REF000000002", 1 }, { "REF000000003", 2 }, { "REF000000004", 3 } };
    database().read([&](Transaction& tx) {
        auto rows = tx.query("SELECT reference, place FROM deposits ORDER BY id");
        for (const auto& [reference, place] : expected) {
            ASSERT_TRUE(rows.step());
            EXPECT_EQ(rows.text(0), reference);
            EXPECT_EQ(rows.integer(1), place) << reference;
        }
        EXPECT_FALSE(rows.step());
        EXPECT_EQ(tx.integer("SELECT deposit_count FROM accounts WHERE id = ?", 1), 3);
        EXPECT_EQ(tx.integer("SELECT deposit_count FROM accounts WHERE id = ?", 2), 1);
    });
}

// A balance below zero is refused by the store itself, whatever a routine does.
TEST_P(SchemaOnBoth, NoWalletGoesBelowZero)
{
    refservice::create_schema(database());
    EXPECT_THROW(database().write([](Transaction& tx) {
        tx.exec("INSERT INTO accounts(name, promocode, created_at, win_paise) VALUES(?, ?, ?, ?)", "P", "P1", 1, -1);
    }),
        refservice::DatabaseError);
    database().read([](Transaction& tx) { EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM accounts"), 0); });
}

// Each wallet's change writes its ledger row with it, and one the wallet cannot give writes neither; on PostgreSQL
// the two are one statement.
TEST_P(SchemaOnBoth, AWalletChangesOnlyWithItsLedgerRow)
{
    using refservice::WalletKind;
    refservice::create_schema(database());
    const std::int64_t account = database().write([](Transaction& tx) {
        tx.exec("INSERT INTO accounts(name, promocode, created_at) VALUES(?, ?, ?)", "P", "P1", 1);
        return tx.last_insert_id();
    });
    const struct {
        WalletKind wallet;
        std::int64_t delta;
        bool given;
    } moves[] = {
        { WalletKind::deposit, 5000, true },
        { WalletKind::deposit, -5001, false },
        { WalletKind::deposit, -5000, true },
        { WalletKind::win, 300, true },
        { WalletKind::unclear, -1, false },
        { WalletKind::unclear, 700, true },
        { WalletKind::win, -200, true },
    };
    std::int64_t rows = 0;
    for (const auto& move : moves) {
        const auto change = [&] {
            database().write(
                [&](Transaction& tx) { refservice::move_money(tx, account, move.wallet, move.delta, "test", 7, 2); });
        };
        if (move.given) {
            change();
            ++rows;
        } else {
            EXPECT_THROW(change(), refservice::DatabaseError) << move.delta;
        }
        database().read([&](Transaction& tx) {
            EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM ledger WHERE account_id = ? AND kind = 'test' AND ref_id = 7 "
                                 "AND created_at = 2",
                          account),
                rows)
                << move.delta;
            const refservice::AuditReport audit = refservice::audit(tx);
            EXPECT_TRUE(audit.mismatches.empty()) << audit.mismatches.front();
        });
    }
    const refservice::Balances left
        = database().read([&](Transaction& tx) { return refservice::balances(tx, account); });
    EXPECT_EQ(left.deposit, 0);
    EXPECT_EQ(left.win, 100);
    EXPECT_EQ(left.unclear, 700);
}

} // namespace
