// The market list, the game menu, bet placement and the result chart.
#include "refservice/Endpoints.h"

#include "refservice/ActionKeys.h"
#include "refservice/GameRules.h"
#include "refservice/Ledger.h"
#include "refservice/Markets.h"
#include "refservice/Money.h"
#include "refservice/StoreStatements.h"

namespace refservice {
namespace {

// Answers the market list, the game menu, bets and the weekly result chart as JSON. betplace is
// the handler that writes: it first settles what the form and the settings alone can decide, then
// does the rest in one write transaction. In there the account and any earlier reply come first,
// then the market, the draw's cutoff and the balance, and last the bets, the wallet moves and the
// stored reply. Unacceptable input ends a request by throwing Refusal.
constexpr std::size_t bet_list_limit = 256 * 1024;
// Most rows a chart can have, the current week included.
constexpr int chart_weeks = 104;

struct Bet {
    std::int64_t points = 0;
    std::int64_t number = 0;
};

// The bet list as the client writes it: {"bets":[{"value":10,"index":123},...]}.
std::vector<Bet> read_bets(const std::string& text, int panna, const Settings& settings)
{
    // With exceptions turned off, broken JSON comes back as a discarded value and gets the same
    // refusal as a wrong shape. The contains test must precede the lookup, because reading a
    // missing key of a const object is not allowed.
    const Json list = Json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_object() || list.size() != 1 || !list.contains("bets")
        || !list["bets"].is_array())
        throw Refusal("The bet list is not readable");
    const Json& items = list["bets"];
    if (items.empty())
        throw Refusal("Please add at least one bet");
    if (items.size() > static_cast<std::size_t>(settings.max_bets_per_request))
        throw Refusal("Too many bets in one request");
    std::vector<Bet> bets;
    for (const Json& item : items) {
        // Exactly two integer fields are accepted, so 10.0, "10" or an additional key refuses the
        // whole list.
        if (!item.is_object() || item.size() != 2 || !item.contains("value") || !item.contains("index")
            || !item["value"].is_number_integer() || !item["index"].is_number_integer())
            throw Refusal("The bet list is not readable");
        const Bet bet { item["value"].get<std::int64_t>(), item["index"].get<std::int64_t>() };
        if (bet.points <= 0)
            throw Refusal("Points must be more than 0");
        // This cap and the cap on the number of bets together bound the total that betplace adds
        // up.
        if (bet.points > settings.max_points_per_bet)
            throw Refusal("At most " + std::to_string(settings.max_points_per_bet) + " points on one number");
        if (!rules::valid_number(panna, bet.number))
            throw Refusal(std::to_string(bet.number) + " is not a number of " + rules::game_name(panna));
        bets.push_back(bet);
    }
    return bets;
}

std::string day_cell(const rules::DrawResult& result)
{
    // Four ints of at most 11 characters and a dash fit with the terminator. The text stays empty
    // while there is no open result, even if a close result exists.
    char text[48] = "";
    if (result.open_pana >= 0 && result.close_pana >= 0)
        std::snprintf(text, sizeof text, "%03d%d%d%03d", result.open_pana, rules::ank_of(result.open_pana),
            rules::ank_of(result.close_pana), result.close_pana);
    else if (result.open_pana >= 0)
        std::snprintf(text, sizeof text, "%03d-%d", result.open_pana, rules::ank_of(result.open_pana));
    return text;
}

} // namespace

Json market(Context& context, const Form&)
{
    // One read transaction covers the markets and their latest results, so the list shows a single
    // state of the store.
    return context.database.read([&](Transaction& tx) {
        Json list = Json::array();
        for (const Market& market : all_markets(tx)) {
            Json record;
            record["id"] = market.id;
            record["marketname"] = market.name;
            record["result"] = latest_result_text(tx, market.id);
            record["opentime"] = clock_text(market.open_minute);
            record["closetime"] = clock_text(market.close_minute);
            list.push_back(std::move(record));
        }
        return list;
    });
}

Json getpanna(Context& context, const Form& form)
{
    const std::string token = form.text("Token", 128);
    // The account itself is not used; the call is there to check the token before the menu is
    // given out.
    context.database.read([&](Transaction& tx) { require_account(tx, token, context.now()); });
    Json list = Json::array();
    // The ids are the game type numbers that betplace takes back as "panna".
    for (int panna = 1; panna <= rules::game_type_count; ++panna) {
        Json record;
        record["status"] = 1;
        record["id"] = panna;
        record["pannaname"] = rules::game_name(panna);
        record["message"] = "";
        list.push_back(std::move(record));
    }
    return list;
}

Json betplace(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::string bet_list = form.raw("SelectBtn", bet_list_limit);
    const std::int64_t market_id = form.integer("market");
    const std::int64_t amount = form.paise("amount");
    const int panna = form.integer("panna");
    const int draw = form.integer("opneclose");
    if (draw != rules::open_draw && draw != rules::close_draw)
        throw Refusal("Choose the open or the close draw");
    // The range test comes before game_name, so an unknown type is never looked up by name.
    // Passing this check also means read_bets gets a game type that is offered in the draw.
    if (!rules::offered_in_draw(panna, draw))
        throw Refusal(panna >= 1 && panna <= rules::game_type_count
                ? rules::game_name(panna) + " is not played in the close draw"
                : std::string("Unknown game type"));
    const std::vector<Bet> bets = read_bets(bet_list, panna, context.settings);
    std::int64_t total = 0;
    // A point is 100 paise: bets of 10 and 25 points make 3500, and the form's amount must be
    // exactly that.
    for (const Bet& bet : bets)
        total += bet.points * 100;
    if (total != amount)
        throw Refusal("The amount does not match the bets");

    return context.database.write([&](Transaction& tx) {
        // Read inside the transaction, so a request that had to wait is judged by the time at
        // which it runs.
        const std::int64_t now = context.now();
        const std::int64_t account = require_account(tx, token, now);
        // This comes before the checks on market, cutoff and balance: a repeated request gets its
        // first answer even if the draw has closed or the money is spent since, and it places no
        // second bet.
        if (auto earlier = earlier_reply(tx, account, form, now))
            return *earlier;
        const auto found = market_by_id(tx, market_id);
        if (!found)
            throw Refusal("Unknown market");
        const Market& market = *found;
        // One moment gives both the draw's date and the time held against the cutoff, so a bet
        // near midnight cannot mix two days.
        const LocalMoment moment = local_moment(now);
        if (!draw_takes_bets(market, result_of(tx, market.id, moment.date), draw, moment.second_of_day))
            throw Refusal(draw == rules::open_draw ? "The open draw of this market is closed" : "Market Closed");
        // The bets take the next places in the player's list, newest last. (UPDATE ... RETURNING would build a
        // temporary table for every bet, which cost more than the statements it spares.)
        Balances money;
        std::int64_t place = 0;
        {
            // One lookup gets the place and the balances. The inner block ends the statement
            // before the wallet updates change the same row.
            Statement account_row = tx.query(
                "SELECT bet_count, deposit_paise, win_paise, unclear_paise FROM accounts WHERE id = ?", account);
            if (account_row.step()) {
                place = account_row.integer(0);
                money = { account_row.integer(1), account_row.integer(2), account_row.integer(3) };
            }
        }
        // Money in the unclear wallet does not count towards a bet.
        if (money.deposit + money.win < total)
            throw Refusal("Insufficient balance");
        // Builds a JSON array of pairs, number first and points second, such as [[5,10],[7,25]]. A
        // size above 1 means a pair is already there and a comma is due.
        std::string rows = "[";
        for (const Bet& bet : bets)
            rows
                += (rows.size() > 1 ? ",[" : "[") + std::to_string(bet.number) + "," + std::to_string(bet.points) + "]";
        rows += "]";
        // Must run before the wallet moves, because both ledger rows refer to the first bet's id.
        const std::int64_t first_bet = insert_bets(tx,
            { .account = account,
                .market = market.id,
                .draw_date = moment.date,
                .draw = draw,
                .panna = panna,
                .now = now,
                .after_place = place,
                .numbers_and_points = rows,
                .count = bets.size() });
        // Deposits are spent before winnings, so winnings stay withdrawable as long as possible.
        const std::int64_t from_deposit = std::min(money.deposit, total);
        // With 3000 in deposit, 5000 in win and a total of 4500, deposit gives 3000 and win gives
        // 1500. If one wallet covers everything, the other move is zero and does nothing.
        move_money(tx, account, WalletKind::deposit, -from_deposit, "bet", first_bet, now);
        move_money(tx, account, WalletKind::win, -(total - from_deposit), "bet", first_bet, now);
        // Keeps the local copy in step with the store, so the reply shows the new balances without
        // another query.
        money.deposit -= from_deposit;
        money.win -= total - from_deposit;
        // The reply is kept in the same transaction as the bets, so a repeat finds both or
        // neither.
        return keep_reply(tx, account, form, now, Json::array({ wallet_record(money, "Bet placed successfully") }));
    });
}

Json calendar(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::int64_t market_id = form.integer("calendar");
    return context.database.read([&](Transaction& tx) {
        const std::int64_t now = context.now();
        require_account(tx, token, now);
        if (!market_by_id(tx, market_id))
            throw Refusal("Unknown market");
        const LocalMoment today = local_moment(now);
        // The weekday is also the number of days since Monday: on a Thursday it is 3, so the date
        // goes back 3 days.
        const std::string this_monday = shift_date(today.date, -today.weekday);
        std::string first_monday = this_monday;
        std::string earliest;
        {
            Statement statement = tx.query("SELECT MIN(draw_date) FROM results WHERE market_id = ?", market_id);
            // MIN over no rows still returns one row, holding NULL. A market without results then
            // keeps this_monday and shows just the current week.
            if (statement.step() && !statement.is_null(0))
                earliest = statement.text(0);
        }
        // Noon of the earliest day is turned into a moment only to learn its weekday, which leads
        // back to that week's Monday.
        if (!earliest.empty())
            first_monday = shift_date(earliest, -local_moment(epoch_at(earliest, 12 * 60)).weekday);
        Json rows = Json::array();
        // The current week is one of the 104, so the oldest Monday lies 103 weeks, or 721 days,
        // back.
        const std::string oldest_shown = shift_date(this_monday, -7 * (chart_weeks - 1));
        if (first_monday < oldest_shown)
            first_monday = oldest_shown;
        // Comparing the texts is enough, as YYYY-MM-DD sorts by date. The last row is the current
        // week.
        for (std::string monday = first_monday; monday <= this_monday; monday = shift_date(monday, 7)) {
            const std::string sunday = shift_date(monday, 6);
            Json row;
            row["time"] = chart_date(monday) + "-" + chart_date(sunday);
            // Fills day0 for Monday to day6 for Sunday with one result_of call each, up to 728
            // calls for a full chart.
            for (int day = 0; day < 7; ++day)
                row["day" + std::to_string(day)] = day_cell(result_of(tx, market_id, shift_date(monday, day)));
            rows.push_back(std::move(row));
        }
        return Json { { "data", std::move(rows) } };
    });
}

} // namespace refservice
