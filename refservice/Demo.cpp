// Demo data. Balances and history come about through the same routines as real play (deposits approved, bets
// settled by declared results, unclear credits), so the demo's ledger is as consistent as any other.
#include "refservice/Demo.h"

#include "refservice/Accounts.h"
#include "refservice/Ledger.h"
#include "refservice/Markets.h"
#include "refservice/Money.h"
#include "refservice/Payments.h"
#include "refservice/Secrets.h"

#include <algorithm>

namespace refservice {
namespace {

struct DemoMarket {
    const char* name;
    int open_offset;  // minutes from now to the end of the open draw
    int close_offset; // minutes from now to the end of the close draw
};

// Both draws to come, only the close draw left, closed.
constexpr DemoMarket demo_markets[]
    = { { "Sunrise Day", 120, 180 }, { "Milan Noon", -60, 120 }, { "Night Star", -180, -60 } };

// Past results of the demo markets: open and close panas, cycled over the days.
constexpr int past_panas[][2]
    = { { 123, 459 }, { 370, 226 }, { 589, 100 }, { 146, 790 }, { 238, 555 }, { 490, 117 }, { 678, 346 } };
constexpr int past_days = 21;

int clamp_minute(int minute)
{
    return std::clamp(minute, 0, 1439);
}

void time_markets(Transaction& tx, int minute_now)
{
    for (const DemoMarket& demo : demo_markets) {
        // Near midnight the offsets would leave the day: the times stay inside it, in the same order.
        int open = clamp_minute(minute_now + demo.open_offset);
        int close = clamp_minute(minute_now + demo.close_offset);
        if (close <= open)
            close = std::min(open + 1, 1439);
        if (close <= open)
            open = close - 1;
        const auto id = tx.integer("SELECT id FROM markets WHERE name = ?", demo.name);
        if (id)
            tx.exec("UPDATE markets SET open_minute = ?, close_minute = ? WHERE id = ?", open, close, *id);
        else
            add_market(tx, demo.name, open, close);
    }
}

void seed_history(Transaction& tx, std::int64_t account, const std::string& today, std::int64_t now)
{
    const std::int64_t first_market
        = tx.integer("SELECT id FROM markets WHERE name = ?", demo_markets[0].name).value_or(1);
    for (int i = 0; i < 12; ++i) {
        tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) VALUES(?, ?, ?, "
                "?, ?, ?)",
            account, 500 * 100, "UPI", "DEMO" + std::to_string(100000000 + i), request_pending,
            now - (past_days - i) * 86400);
        approve_deposit(tx, tx.last_insert_id(), now);
    }
    tx.exec(
        "INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) VALUES(?, ?, ?, ?, ?, ?)",
        account, 1000 * 100, "UPI", "DEMO200000000", request_pending, now - 3600);

    const std::string yesterday = shift_date(today, -1);
    const std::int64_t yesterday_time = now - 86400;
    for (int digit = 0; digit < 10; ++digit)
        tx.exec("INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at) "
                "VALUES(?, ?, ?, 1, 1, ?, 20, ?)",
            account, first_market, yesterday, digit, yesterday_time);
    tx.exec("INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at) "
            "VALUES(?, ?, ?, 1, 2, 68, 10, ?)",
        account, first_market, yesterday, yesterday_time);
    move_money(tx, account, WalletKind::deposit, -210 * 100, "bet", 0, yesterday_time);

    for (const Market& market : all_markets(tx)) {
        for (int day = past_days; day >= 1; --day) {
            const auto& panas = past_panas[(day + market.id) % std::size(past_panas)];
            const std::string date = shift_date(today, -day);
            if (result_of(tx, market.id, date).open_pana >= 0)
                continue;
            // Yesterday's result of the first market is 123-68-459, which the seeded bets above play against.
            const bool seeded_day = market.id == first_market && day == 1;
            declare_result(tx, market.id, date, 1, seeded_day ? 123 : panas[0], now);
            declare_result(tx, market.id, date, 2, seeded_day ? 459 : panas[1], now);
        }
    }

    tx.exec("UPDATE accounts SET upi_id = 'demo.player@upi', upi_holder = 'Demo Player' WHERE id = ?", account);
    tx.exec("INSERT INTO withdrawals(account_id, amount_paise, type, payout_detail, state, paid_paise, created_at) "
            "VALUES(?, ?, 1, 'UPI demo.player@upi (Demo Player)', 1, ?, ?)",
        account, 500 * 100, 500 * 100, now - 2 * 86400);
    move_money(tx, account, WalletKind::win, -500 * 100, "withdrawal", tx.last_insert_id(), now);

    credit_unclear(tx, account, first_market, 150 * 100, 1, 5, 1, now - 7200);
    credit_unclear(tx, account, first_market, 100 * 100, 2, 68, 1, now - 3600);
}

} // namespace

std::string seed_demo(Context& context, const DemoSettings& demo)
{
    const std::string password_hash = secrets::hash_password(demo.password);
    return context.database.write([&](Transaction& tx) {
        const std::int64_t now = context.now();
        const LocalMoment moment = local_moment(now);
        time_markets(tx, moment.minute_of_day);
        if (!tx.integer("SELECT id FROM upi_records"))
            tx.exec("INSERT INTO upi_records(upi_id, payee) VALUES('matka.demo@upi', 'Matka Demo')");

        auto account = account_by_mobile(tx, demo.mobile);
        if (!account) {
            account = create_account(tx, demo.mobile, "Demo Player", password_hash, "", now);
            seed_history(tx, *account, moment.date, now);
        } else {
            // The password printed at start always works, whatever was set before.
            tx.exec("UPDATE accounts SET password_hash = ? WHERE id = ?", password_hash, *account);
        }
        const Balances money = balances(tx, *account);
        std::string out = "demo: sign in with mobile " + demo.mobile + " and password " + demo.password + "\n";
        out += "demo: balances deposit Rs " + rupee_text(money.deposit) + ", winnings Rs " + rupee_text(money.win)
            + ", unclear Rs " + rupee_text(money.unclear) + "\n";
        for (const Market& market : all_markets(tx))
            out += "demo: market " + std::to_string(market.id) + " " + market.name + " "
                + clock_text(market.open_minute) + " - " + clock_text(market.close_minute) + "\n";
        return out;
    });
}

} // namespace refservice
