// The betting panel: choosing a game type, the number grid, the checks of both bet lists, and bet placement.
#include "markets/Catalogue.h"
#include "markets/GetNumber.h"
#include "markets/ManageBettingPanel.h"
#include "markets/MarketBetting.h"
#include "platform/ui/ScreenHost.h"
#include "tests/support/ActionPopups.h"
#include "tests/support/LobbyFixture.h"
#include "tests/support/Rupees.h"
#include "wallet/Wallet.h"

namespace {

using markets_test::at;

// Four markets whose ids run from 1 to 4 while their rows run from 0 to 3, so a test can tell a
// row index sent by mistake from a market id.
const std::string one_market
    = R"([{"id": 1, "marketname": "KALYAN", "result": "", "opentime": "23:00", "closetime": "23:30"},
                                  {"id": 2, "marketname": "MILAN", "result": "", "opentime": "23:00", "closetime": "23:30"},
                                  {"id": 3, "marketname": "RAJDHANI", "result": "", "opentime": "23:00", "closetime": "23:30"},
                                  {"id": 4, "marketname": "MAIN", "result": "", "opentime": "23:00", "closetime": "23:30"}])";

// Drives the panel as a player would: getumber chooses the game type, type_amount fills the grid
// or the test fills digit entry's list, a tap submits, and bets() shows what went to the service.
// SetUp gives a wallet of 500 without winnings; tests that load again and place bets set the
// deposit again after the load.
class BettingPanel : public markets_test::Lobby {
protected:
    void SetUp() override
    {
        load(one_market);
        Wallet::depositWallet = test_support::rupees(500);
        Wallet::winWallet = test_support::rupees(0);
    }

    ManageBettingPanel& panel() { return *app.screen().find<ManageBettingPanel>(); }
    // Reads the number from the first text label of each row, in the order shown, so the result
    // also tells how the grid is sorted.
    std::vector<std::string> grid_numbers()
    {
        std::vector<std::string> numbers;
        for (auto& r : node("BetInputcontainer").children())
            numbers.push_back(r->text_labels().at(0)->text());
        return numbers;
    }
    // Types an amount into the grid row that shows the number; the k-th row of that number when it repeats.
    void type_amount(const std::string& number, const std::string& amount, int k = 0)
    {
        for (auto& r : node("BetInputcontainer").children()) {
            // The count goes down only on rows that show the number, because && skips k-- for the
            // others. With rows 127, 280, 280 and k = 1, the first 280 lowers k to 0 and the
            // second one takes the amount.
            if (r->text_labels().at(0)->text() == number && k-- == 0) {
                r->find("BetAmount")->set_text(amount);
                return;
            }
        }
        // FAIL ends this helper but not the test that called it, so the checks after the call
        // still run and may fail as well.
        FAIL() << "no grid row " << number;
    }
    // Holds the bets sent since the last forget_sent, or since the start of the test when it is
    // not called.
    std::vector<platform::net::HttpRequest> bets() { return http.to("betplace.php"); }
};

TEST_F(BettingPanel, ChoosingAGameTypeOpensItsPanel)
{
    struct Case {
        int game_type;
        const char* panel;     // the panel shown, or "" for none
        std::size_t grid_rows; // rows of the grid afterwards
        std::vector<std::string> first_rows;
        const char* EnterAnk;
        const char* EnterPanan;
        bool toggles;
        bool sangam;
    };
    // The row counts follow from the numbers: 120 ways to choose three different digits out of
    // ten, 10 x 9 = 90 double panas, and two red jodis for each of the ten first digits. Jodis and
    // panas are padded with zeros ("00", "000"), red jodis are not ("0", "5"). Digit entry leaves
    // the grid empty, and the unknown 25 opens no panel.
    const Case cases[] = {
        { 1, "BettingNumberPanel", 10, { "0", "1", "2" }, "", "Enter Digit", false, false },
        { 2, "BettingNumberPanel", 100, { "00", "01", "02" }, "", "Enter Digit", false, false },
        { 3, "BettingNumberPanel", 120, { "120", "123", "124" }, "", "Enter Digit", false, false },
        { 4, "BettingNumberPanel", 90, { "100", "110", "112" }, "", "Enter Digit", false, false },
        { 5, "BettingNumberPanel", 10, { "000", "111", "222" }, "", "Enter Digit", false, false },
        { 13, "BettingNumberPanel", 20, { "0", "5", "11" }, "", "Enter Digit", false, false },
        { 7, "BettingAnkPanel", 0, {}, "", "Enter Digit", false, false },
        { 14, "BettingAnkPanel", 0, {}, "", "Enter Digit", true, false },
        { 15, "BettingAnkPanel", 0, {}, "", "Enter Digit", true, false },
        { 16, "BettingAnkPanel", 0, {}, "Enter Open Pana : ", "Enter Close Ank : ", false, true },
        { 17, "BettingAnkPanel", 0, {}, "Enter Open ANK : ", "Enter Close Pana :", false, true },
        { 18, "BettingAnkPanel", 0, {}, "Enter Open Pana : ", "Enter Close Pana :", false, true },
        { 25, "", 0, {}, "", "Enter Digit", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game_type);
        load(one_market);
        panel().getumber(18); // leaves the extra parts and prompts of a sangam game type to be reset
        // Game type 18 has just opened this panel. Left open, it would fail the check for 25,
        // which expects no panel at all.
        node("BettingAnkPanel").set_active(false);
        // Clears the lines logged for 18, so the check below sees those of the call under test.
        log.lines.clear();
        panel().getumber(c.game_type);
        EXPECT_TRUE(logged("panna number" + std::to_string(c.game_type)));
        // An unknown number does not become the chosen game type: after 25 the earlier 18 still
        // stands.
        EXPECT_EQ(ManageBettingPanel::ANkNUmber, c.game_type == 25 ? 18 : c.game_type);
        EXPECT_EQ(node("BettingNumberPanel").active(), std::string(c.panel) == "BettingNumberPanel");
        EXPECT_EQ(node("BettingAnkPanel").active(), std::string(c.panel) == "BettingAnkPanel");
        EXPECT_EQ(node("OddEvenPanel").active(), c.toggles);
        EXPECT_EQ(node("SamgamPanel").active(), c.sangam);
        EXPECT_EQ(node("EnterAnk").text(), c.EnterAnk);
        EXPECT_EQ(node("EnterPanan").text(), c.EnterPanan);
        auto numbers = grid_numbers();
        // Stops the test on a wrong count, since the loop below indexes numbers without a range
        // check.
        ASSERT_EQ(numbers.size(), c.grid_rows);
        for (std::size_t k = 0; k < c.first_rows.size(); ++k)
            EXPECT_EQ(numbers[k], c.first_rows[k]);
    }
}

// Both game types that generate from the toggle choice show the toggles, each named for the digits it chooses,
// and the choice made there decides the list.
TEST_F(BettingPanel, ToggleGameTypesShowTheirChoice)
{
    struct Case {
        int game_type;
        const char* toggle;
        const char* toggle1;
        const char* toggle2;
        std::vector<std::string> numbers;
    };
    // The label of the second toggle ends with 0, but the generated list begins with it: numbers
    // come out in ascending order, not in the order of the label.
    const Case cases[] = {
        { 14, "toggle1", "1 2 3 4 5", "6 7 8 9 0", { "1", "2", "3", "4", "5" } },
        { 14, "toggle2", "1 2 3 4 5", "6 7 8 9 0", { "0", "6", "7", "8", "9" } },
        { 15, "toggle2", "Odd  1 3 5 7 9", "Even  0 2 4 6 8", { "0", "2", "4", "6", "8" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.game_type) + " " + c.toggle);
        load(one_market);
        panel().getumber(c.game_type);
        ASSERT_TRUE(node("OddEvenPanel").shown());
        EXPECT_EQ(node("toggle1Label").text(), c.toggle1);
        EXPECT_EQ(node("toggle2Label").text(), c.toggle2);
        tap(node(c.toggle));
        node("inputFieldPoint").set_text("10");
        // The button makes the list from the toggle and the points, so both have to be set before
        // this tap.
        tap(node("myButton"));
        EXPECT_EQ(GetNumber::FinalBettArray, c.numbers);
    }
}

TEST_F(BettingPanel, ChoosingAnyNumberResetsNumberEntry)
{
    // One number that opens the grid, one that opens digit entry and one that is unknown: the
    // reset must not depend on finding the game type. The screen is not loaded again between them,
    // so each pass fills the fields anew before the call.
    for (int game_type : { 1, 7, 25 }) {
        SCOPED_TRACE(game_type);
        node("inputField").set_text("12");
        node("inputFieldPoint").set_text("10");
        node("EnterDigitActive").set_active(true);
        panel().getumber(game_type);
        EXPECT_EQ(node("inputField").text(), "");
        EXPECT_EQ(node("inputFieldPoint").text(), "");
        EXPECT_FALSE(node("EnterDigitActive").active());
    }
}

TEST_F(BettingPanel, GridSortsTheSharedTableInPlace)
{
    panel().getumber(3);
    // Looks at the shared table itself and not at the rows, so a grid that sorted a copy would
    // fail here. The start values are grouped by ank and not ascending, so the order can't be
    // there by chance.
    EXPECT_TRUE(std::ranges::is_sorted(ManageBettingPanel::singlepanna));
    EXPECT_EQ(ManageBettingPanel::singlepanna.size(), 120U);
    panel().getumber(1);
    // The single digits start as 1 to 9 followed by 0; finding 0 in front shows that this table
    // was sorted too.
    EXPECT_EQ(panel().singledigit.front(), 0);
}

TEST_F(BettingPanel, GridAmountsBecomeBets)
{
    struct Amount {
        const char* number;
        const char* text;
        // Which row to use when the grid shows the number more than once; 0 is the first.
        int repeat = 0;
    };
    struct Case {
        const char* name;
        int game_type;
        std::vector<Amount> amounts;
        const char* SelectBtn;
        const char* amount;
    };
    // In the sent list "index" is the number bet on as an integer, so "05" goes out as 5 and "000"
    // as 0; rows with no positive amount are left out. The last case adds up to 4294967294, which
    // overflows a signed 32-bit sum and which a 32-bit float would round to 4294967296.
    const Case cases[] = {
        { "single ank", 1, { { "3", "10" }, { "7", "20" } },
            R"({"bets":[{"value":10,"index":3},{"value":20,"index":7}]})", "30" },
        { "rows that do not count", 1, { { "1", "abc" }, { "2", "0" }, { "4", "" }, { "5", "-5" }, { "6", "15" } },
            R"({"bets":[{"value":15,"index":6}]})", "15" },
        { "jodi with a leading zero", 2, { { "05", "10" } }, R"({"bets":[{"value":10,"index":5}]})", "10" },
        { "triple pana of zeros", 5, { { "000", "25" } }, R"({"bets":[{"value":25,"index":0}]})", "25" },
        { "red jodi", 13, { { "0", "5" }, { "5", "5" } }, R"({"bets":[{"value":5,"index":0},{"value":5,"index":5}]})",
            "10" },
        { "double pana", 4, { { "400", "10" }, { "889", "10" } },
            R"({"bets":[{"value":10,"index":400},{"value":10,"index":889}]})", "20" },
        { "largest amounts, summed exactly", 1, { { "1", "2147483647" }, { "2", "2147483647" } },
            R"({"bets":[{"value":2147483647,"index":1},{"value":2147483647,"index":2}]})", "4294967294" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(one_market);
        Wallet::depositWallet = test_support::rupees("1e10"); // covers every list here
        // Set to 2 so that the last form field can be checked against a known value.
        ManageBettingPanel::openclose = 2;
        panel().getumber(c.game_type);
        for (const Amount& a : c.amounts)
            type_amount(a.number, a.text, a.repeat);
        http.forget_sent();
        tap(node("SubmitGrid"));
        auto sent = bets();
        // Guards the access to sent[0] below.
        ASSERT_EQ(sent.size(), 1U);
        std::vector<std::pair<std::string, std::string>> form;
        for (auto& f : sent[0].form)
            form.emplace_back(f.name, f.value);
        // Comparing vectors of pairs fixes the order of the fields as well as their names and
        // values, and a missing or extra field fails too. The names, "opneclose" included, are
        // part of what is sent and have to stay spelled like this.
        const std::vector<std::pair<std::string, std::string>> expected {
            { "verToken", "tok-1" },
            { "SelectBtn", c.SelectBtn },
            { "market", "1" },
            { "amount", c.amount },
            { "panna", std::to_string(c.game_type) },
            { "opneclose", "2" },
        };
        EXPECT_EQ(form, expected);
    }
}

TEST_F(BettingPanel, GridChecksBeforeSending)
{
    struct Case {
        const char* name;
        test_support::Rupees deposit;
        test_support::Rupees winnings;
        std::vector<std::pair<const char*, const char*>> amounts;
        const char* message;
    };
    // The stake is 110 in the first two cases: 60 + 40 = 100 falls short, 60 + 50 = 110 covers it
    // exactly and is accepted. Zeros and negatives count as nothing typed, so -20 neither lowers
    // the stake nor becomes a bet.
    const Case cases[] = {
        { "wallet short of the total", 60, 40, { { "1", "60" }, { "2", "50" } }, "user wallet not enough" },
        { "winnings count too", 60, 50, { { "1", "60" }, { "2", "50" } }, "" },
        { "nothing typed", 100, 0, {}, "Please Enter Amount" },
        { "only zeros and negatives", 100, 0, { { "1", "0" }, { "2", "-20" } }, "Please Enter Amount" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(one_market);
        Wallet::depositWallet = c.deposit;
        Wallet::winWallet = c.winnings;
        panel().getumber(1);
        for (auto& [number, amount] : c.amounts)
            type_amount(number, amount);
        http.forget_sent();
        tap(node("SubmitGrid"));
        EXPECT_EQ(popup(), c.message);
        // An empty message stands for an accepted list, which sends one request; any refusal must
        // send none.
        EXPECT_EQ(bets().size(), std::string(c.message).empty() ? 1U : 0U);
        if (!c.amounts.empty()) {
            // Row 1 shows the number 1 because the grid starts at 0, and each list here types its
            // first amount into that number. The accepted case keeps its amount too, as no reply
            // has been queued for it.
            EXPECT_EQ(row("BetInputcontainer", 1).find("BetAmount")->text(), c.amounts[0].second)
                << "typed amounts stay";
        }
    }
}

TEST_F(BettingPanel, RepeatedGridRowsAreBetsOfTheirOwn)
{
    // The shared table may hold a number twice when it comes from elsewhere; each row with an amount is a bet.
    ManageBettingPanel::singlepanna = { 280, 127, 280 };
    panel().getumber(3);
    // Sorting moves 127 to the front and keeps both 280s; removing duplicates would lose a row the
    // player can bet on.
    ASSERT_EQ(grid_numbers(), (std::vector<std::string> { "127", "280", "280" }));
    type_amount("280", "10", 0);
    type_amount("280", "10", 1);
    tap(node("SubmitGrid"));
    ASSERT_EQ(bets().size(), 1U);
    // Two entries of 10 for the same number, not one merged entry of 20.
    EXPECT_EQ(field(bets()[0], "SelectBtn"), R"({"bets":[{"value":10,"index":280},{"value":10,"index":280}]})");
}

TEST_F(BettingPanel, GridLongerThanItsTableSendsNothing)
{
    panel().getumber(3); // 120 rows of single panas
    panel().getumber(6); // digit entry's Pana Family hands over a table of 31
    // This is the first row, while the table now in place starts with 111. Pairing rows with the
    // table by position would place the bet on a number the player did not choose, so the
    // differing lengths have to stop the submit.
    type_amount("120", "10");
    tap(node("SubmitGrid"));
    EXPECT_TRUE(bets().empty());
    // The player sees no message here; the refusal shows in the log alone.
    EXPECT_EQ(popup(), "");
    EXPECT_TRUE(logged("The number grid has 120 rows but its table only 31; nothing is placed"));
}

TEST_F(BettingPanel, KeptTableStaysWithTheNextGameType)
{
    panel().getumber(4);
    panel().getumber(12); // Jodi Family names no table
    node("BettingAnkPanel").set_active(false);
    type_amount("100", "10");
    tap(node("SubmitGrid"));
    ASSERT_EQ(bets().size(), 1U);
    EXPECT_EQ(field(bets()[0], "SelectBtn"), R"({"bets":[{"value":10,"index":100}]})");
    // The bet carries the game type chosen last, 12, although its rows were built for 4.
    EXPECT_EQ(field(bets()[0], "panna"), "12");
}

TEST_F(BettingPanel, DigitEntryListChecksTheWholeStake)
{
    struct Case {
        const char* name;
        std::vector<std::string> numbers;
        int pointBet;
        test_support::Rupees wallet;
        const char* message;
        const char* SelectBtn;
        const char* amount;
    };
    // The stake is the points times the count of numbers: 3 x 10 = 30 is just covered by 30, while
    // 15 would pay for one number but not for the list. An empty list is reported before missing
    // points. The two wallet messages differ in their first letter, and the tests tell them apart:
    // capital for a short wallet, small for points of zero or less. The last case gives 3 x
    // 2147483647 = 6442450941, beyond 32 bits.
    const Case cases[] = {
        { "stake covered", { "123", "456", "789" }, 10, 30, "",
            R"({"bets":[{"value":10,"index":123},{"value":10,"index":456},{"value":10,"index":789}]})", "30" },
        { "one number covered, not the stake", { "123", "456", "789" }, 10, 15, "User wallet not enough", "", "" },
        { "no points", { "123" }, 0, 100, "user wallet not enough", "", "" },
        { "negative points", { "123" }, -10, 100, "user wallet not enough", "", "" },
        { "empty list", {}, 10, 100, "No bets to place", "", "" },
        { "empty list without points", {}, 0, 100, "No bets to place", "", "" },
        { "sangam number", { "123456" }, 5, 100, "", R"({"bets":[{"value":5,"index":123456}]})", "5" },
        { "largest points, summed exactly", { "123", "456", "789" }, 2147483647, 1e10F, "",
            R"({"bets":[{"value":2147483647,"index":123},{"value":2147483647,"index":456},{"value":2147483647,"index":789}]})",
            "6442450941" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(one_market);
        Wallet::depositWallet = c.wallet;
        panel().getumber(18);
        // The list and the points are static and written here directly, so the check at submit is
        // tested without the rules that make numbers from digits.
        GetNumber::FinalBettArray = c.numbers;
        GetNumber::pointBet = c.pointBet;
        http.forget_sent();
        tap(node("SubmitDigits"));
        EXPECT_EQ(popup(), c.message);
        auto sent = bets();
        // An empty message means the list is accepted, and then the form is checked; otherwise
        // nothing may have been sent.
        if (std::string(c.message).empty()) {
            ASSERT_EQ(sent.size(), 1U);
            EXPECT_EQ(field(sent[0], "SelectBtn"), c.SelectBtn);
            EXPECT_EQ(field(sent[0], "amount"), c.amount);
            EXPECT_EQ(field(sent[0], "panna"), "18");
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(BettingPanel, PlacedBetOverwritesTheBalancesAndClearsTheGrid)
{
    ManageBettingPanel::openclose = 1;
    tap(*row("MarketContainer", 3).find("OpenDraw"));
    // The selection is the row index, counted from 0; the bet below must carry that market's id,
    // 4, and not 3.
    EXPECT_EQ(MarketBetting::SelectMarketl, 3);
    panel().getumber(1);
    type_amount("3", "10");
    // Queued before the tap so that the reply is waiting when the bet goes out; the frame after
    // the tap lets it arrive.
    http.queue(
        "betplace.php", R"([{"status":1,"wallet":490,"WinAmount":0,"UnclearWallet":2.5,"message":"Bet placed"}])");
    tap(node("SubmitGrid"));
    frames(1);
    ASSERT_EQ(bets().size(), 1U);
    EXPECT_EQ(field(bets()[0], "market"), "4");
    // The balances are taken from the reply and replace the old ones; they are not worked out from
    // the stake.
    EXPECT_EQ(Wallet::depositWallet, test_support::rupees(490));
    EXPECT_EQ(Wallet::UnclearWallet, test_support::rupees("2.5"));
    EXPECT_EQ(popup(), "Bet placed");
    EXPECT_EQ(node("HomeMainWallet").text(), "490");
    EXPECT_EQ(node("MainWalletaddfundsPanel").text(), "₹490");
    EXPECT_EQ(row("BetInputcontainer", 3).find("BetAmount")->text(), "") << "the grid is built afresh";
    // Ten rows and not twenty: the old rows are gone before the new ones are added.
    EXPECT_EQ(node("BetInputcontainer").children().size(), 10U);
    frames(3 * 60);
    EXPECT_EQ(popup(), "");

    // A second bet on the same market still goes to it.
    type_amount("5", "10");
    http.queue("betplace.php", R"([{"status":1,"wallet":480,"WinAmount":0,"UnclearWallet":0,"message":"Bet placed"}])");
    tap(node("SubmitGrid"));
    frames(1);
    // Nothing has been forgotten since the first bet, so the second one is at index 1. It shows
    // that the reply and the rebuilt grid leave the chosen market alone.
    EXPECT_EQ(field(bets().at(1), "market"), "4");
}

TEST_F(BettingPanel, PlacedDigitEntryBetHidesTheList)
{
    panel().getumber(7);
    GetNumber::FinalBettArray = { "137", "146" };
    GetNumber::pointBet = 5;
    // Shown by hand, because the list was set directly and not made through the button; otherwise
    // the check that the reply hides it would prove nothing.
    node("EnterDigitActive").set_active(true);
    http.queue("betplace.php", R"([{"status":1,"wallet":490,"WinAmount":0,"UnclearWallet":0,"message":"Bet placed"}])");
    tap(node("SubmitDigits"));
    frames(1);
    // Two numbers at 5 points each.
    EXPECT_EQ(field(bets().at(0), "amount"), "10");
    EXPECT_FALSE(node("EnterDigitActive").active());
    EXPECT_EQ(Wallet::depositWallet, test_support::rupees(490));
}

TEST_F(BettingPanel, SubmitsDoNothingWhileABetWaits)
{
    // A double tap on either submit would send betplace.php twice and take the stake twice.
    struct Case {
        const char* name;
        const char* submit;
        bool reply_arrives; // the waiting bet ends with a reply, else with a lost connection
    };
    const Case cases[] = {
        { "grid, answered", "SubmitGrid", true },
        { "grid, connection lost", "SubmitGrid", false },
        { "digit entry, answered", "SubmitDigits", true },
        { "digit entry, connection lost", "SubmitDigits", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(one_market);
        Wallet::depositWallet = test_support::rupees(500);
        if (std::string(c.submit) == "SubmitGrid") {
            panel().getumber(1);
            type_amount("3", "10");
        } else {
            panel().getumber(7);
            GetNumber::FinalBettArray = { "137" };
            GetNumber::pointBet = 5;
        }
        http.forget_sent();
        tap(node(c.submit)); // nothing queued: the bet waits for its reply
        frames(1);
        EXPECT_TRUE(app.screen().tap(node(c.submit))) << "a second tap is refused";
        // Both buttons are locked whichever one sent the bet, since both spend the same wallet.
        EXPECT_FALSE(node("SubmitGrid").interactable());
        EXPECT_FALSE(node("SubmitDigits").interactable());
        // Called directly, past the locked buttons: the two methods have to refuse by themselves
        // while a bet waits.
        panel().Submit();
        panel().BettingArrayTo();
        EXPECT_EQ(bets().size(), 1U);

        // Ends the waiting bet either way. A lost connection has to release the buttons as well,
        // or the player could not bet again without leaving the screen.
        if (c.reply_arrives)
            http.queue("betplace.php",
                R"([{"status":1,"wallet":490,"WinAmount":0,"UnclearWallet":0,"message":"Bet placed"}])");
        else
            http.queue_failure("betplace.php");
        frames(2);
        EXPECT_TRUE(node("SubmitGrid").interactable());
        EXPECT_TRUE(node("SubmitDigits").interactable());
        // A reply rebuilds the grid with empty fields, so the amount is typed again; after a lost
        // connection this just repeats the amount still there. Digit entry goes on using its
        // static list and points.
        if (std::string(c.submit) == "SubmitGrid")
            type_amount("3", "10");
        tap(node(c.submit));
        // Two in all: the bet that waited and the one just sent; the refused attempts in between
        // added none.
        EXPECT_EQ(bets().size(), 2U) << "the submit works again";
    }
}

TEST_F(BettingPanel, RefusedOrLostBetsChangeNothing)
{
    using test_support::ok;
    using test_support::status;
    struct Case {
        const char* name;
        platform::net::HttpOutcome outcome;
        const char* message;
        const char* warning; // the start of the warning logged, or null for none
    };
    // The refusal carries balances of 1, which must not be taken over when status is 0. A bet that
    // never left and one that may have reached the service get different messages, because after
    // the second the stake may already be gone. Replies without a usable entry (204, an empty
    // array, no JSON) show no popup and log no warning.
    const std::vector<Case> cases = {
        { "refused",
            ok(R"([{"status":0,"wallet":1,"WinAmount":1,"UnclearWallet":1,"message":"Market closed for bets"}])"),
            "Market closed for bets", nullptr },
        { "not sent", test_support::no_connection(), test_support::not_sent_popup,
            "betplace.php was not sent: Couldn't connect to server" },
        { "sent, no answer", test_support::no_answer(), test_support::unanswered_popup,
            "betplace.php was sent but no usable reply came: Server returned nothing" },
        { "server error", status(500), test_support::unanswered_popup,
            "betplace.php was sent but no usable reply came: HTTP 500" },
        { "no content", status(204), "", nullptr },
        { "empty array", ok("[]"), "", nullptr },
        { "not JSON", ok("<html>"), "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(one_market);
        Wallet::depositWallet = test_support::rupees(500);
        panel().getumber(1);
        type_amount("3", "10");
        client.http.queue("betplace.php", c.outcome);
        tap(node("SubmitGrid"));
        frames(1);
        EXPECT_EQ(popup(), c.message);
        const bool warned = std::ranges::any_of(client.log.lines, [&](const test_support::CapturedLine& line) {
            // The pointer is tested before starts_with, which must not be given null; cases
            // without a warning therefore never match, and a warning logged in one of them is not
            // noticed by this check.
            return line.level == platform::log::Level::warning && c.warning && line.text.starts_with(c.warning);
        });
        EXPECT_EQ(warned, c.warning != nullptr) << (c.warning ? c.warning : "no warning");
        // Empties the log, so a warning of this case can't satisfy the next one.
        client.log.clear();
        EXPECT_EQ(Wallet::depositWallet, test_support::rupees(500));
        // The typed amount stays, so the player can send the same bet again without typing it
        // anew.
        EXPECT_EQ(row("BetInputcontainer", 3).find("BetAmount")->text(), "10");
    }
}

// A bet without an answer may still have been placed, so sending it again has to carry the same
// key for the service to recognise it as a repeat. An answer ends that bet: the same number and
// amount typed afterwards is a new bet and needs a new key, or it could be taken for the old one.
TEST_F(BettingPanel, ABetTriedAgainKeepsItsKeyAndTheNextBetGetsANewOne)
{
    panel().getumber(1);
    type_amount("3", "10");
    const char* placed = R"([{"status":1,"wallet":490,"WinAmount":0,"UnclearWallet":0,"message":"Bet placed"}])";
    struct Try {
        const char* what;
        platform::net::HttpOutcome outcome;
        bool same_key; // as the first try's
    };
    const std::vector<Try> tries = {
        { "first try, no answer", test_support::no_answer(), true },
        { "tried again, answered", test_support::ok(placed), true },
        { "the same bet typed again: a new bet", test_support::ok(placed), false },
    };
    std::string first_key;
    for (const Try& attempt : tries) {
        SCOPED_TRACE(attempt.what);
        // Typed on each pass because an answered bet leaves an empty grid; after the unanswered
        // try it writes the same amount over itself, which must not count as a new bet.
        type_amount("3", "10");
        client.http.queue("betplace.php", attempt.outcome);
        tap(node("SubmitGrid"));
        frames(1);
        const std::string key = client.http.requests_to("betplace.php").back().idempotency_key;
        EXPECT_FALSE(key.empty());
        // The first pass stores its own key, so its comparison below always holds; the two later
        // passes do the real checking.
        if (first_key.empty())
            first_key = key;
        EXPECT_EQ(key == first_key, attempt.same_key) << key;
        client.advance(3.1);
    }
    EXPECT_EQ(client.http.requests_to("market.php").back().idempotency_key, "") << "a read carries no key";
}

}
