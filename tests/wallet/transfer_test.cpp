// The unclear-wallet transfer: the whole amount, the balance check before the minimum, the two balances the reply
// writes; and the money controls that do nothing while their request waits.
#include "tests/support/Rupees.h"
#include "tests/wallet/MoneyLobby.h"

namespace wallet_test {
namespace {

using test_support::no_connection;
using test_support::status;

class Transfer : public MoneyLobby {
protected:
    // The result is that of the tap alone: it is true even for amounts that are turned down, so
    // callers must look at the popup or the request log to learn what the transfer did.
    bool request(const std::string& amount)
    {
        type("TransferUnclear.TranstionInput", amount);
        return tap_on_sheet("TransferUnclear.RequestTransfer", "TransferPanel");
    }
};

TEST_F(Transfer, BalanceIsCheckedBeforeTheMinimum)
{
    struct Case {
        test_support::Rupees unclear;
        const char* amount;
        const char* popup; // for 2 seconds; "" when sent or when nothing happens
        bool sent;
    };
    // The rows sit on both sides of each limit: with 120 held, 50 and 120 are sent while 49 and
    // 121 are not. The row of 30 held and 40 asked breaks both rules and gets the balance message,
    // which fixes the order of the checks. Asking 0 of 0 passes the balance check and stops at the
    // minimum. A fraction or an empty input gives neither popup nor request.
    const Case cases[] = {
        { 120, "50", "", true },
        { 120, "120", "", true },
        { 120, "49", "you can transfer minimum ₹ 50", false },
        { 120, "121", "your wallet not enough", false },
        { 30, "40", "your wallet not enough", false },
        { 0, "0", "you can transfer minimum ₹ 50", false },
        { 120, "12.5", "", false },
        { 120, "", "", false },
        { 120, "-10", "you can transfer minimum ₹ 50", false },
    };
    // The empty message keeps the popup blank for the rows that are sent, so those rows can expect
    // "" as well.
    t.http.set_default("transferequest.php", ok(R"([{"status":0,"message":""}])"));
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unclear.amount.text() + " " + c.amount);
        Wallet::UnclearWallet = c.unclear;
        // The log grows over the rows, so each row compares with its own starting count.
        const std::size_t before = sent("transferequest.php").size();
        ASSERT_TRUE(request(c.amount));
        EXPECT_EQ(popup(), c.popup);
        ASSERT_EQ(sent("transferequest.php").size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            // A list of pairs, so the form must hold exactly these two fields, in this order.
            const std::vector<std::pair<std::string, std::string>> expected { { "verToken", "tok-1" },
                { "amount", c.amount } };
            EXPECT_EQ(form_of(sent("transferequest.php").back()), expected);
        }
        // Just past the popup's 2 seconds, so the next row starts with none showing.
        t.advance(2.1);
        EXPECT_EQ(popup(), "");
    }
}

TEST_F(Transfer, ReplyWritesUnclearAndWinningsOnly)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
        // The balances expected after the reply, not those before it; every row starts from the
        // same ones.
        test_support::Rupees unclear, winnings;
        const char* popup;
        double seconds;
    };
    // The accepted reply also carries a "wallet" of 1, yet the deposit must stay 75. The refused
    // reply carries zeros for both balances, yet 120 and 500 must stay: the amounts count only
    // with status 1. The 620 is the 500 of winnings plus the 120 transferred.
    const std::vector<Case> cases = {
        { "accepted", ok(R"([{"status":1,"UnclearWallet":0,"winamoiunt":620,"wallet":1,"message":"Transferred"}])"), 0,
            620, "Transferred", 3 },
        { "refused", ok(R"([{"status":0,"UnclearWallet":0,"winamoiunt":0,"message":"Try later"}])"), 120, 500,
            "Try later", 1 },
        { "no connection", no_connection(), 120, 500, not_sent_popup, 3 },
        { "no answer", no_answer(), 120, 500, unanswered_popup, 3 },
        { "status 204", status(204), 120, 500, "", 0 },
        { "not JSON", ok("<html>"), 120, 500, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded again for each row, since an accepted reply changes balances that outlive the
        // row.
        load(75, 500, 120);
        t.http.queue("transferequest.php", c.outcome);
        ASSERT_TRUE(request("120"));
        t.frames(1);
        EXPECT_EQ(Wallet::UnclearWallet, c.unclear);
        EXPECT_EQ(Wallet::winWallet, c.winnings);
        EXPECT_EQ(Wallet::depositWallet, test_support::rupees(75)) << "the deposit wallet is not touched";
        EXPECT_EQ(popup(), c.popup);
        if (std::string(c.what) == "accepted") {
            EXPECT_EQ(t.node("HomeUnclearWallet").text(), "0");
            EXPECT_EQ(field("UserDataManager.TranUnclearWallet").text(), "0");
            EXPECT_EQ(t.node("HomeLiveWallet").text(), "620");
            EXPECT_EQ(t.node("HomeMainWallet").text(), "75");
        }
        // The row's time and a little more, after which the popup must be gone; rows without a
        // popup have 0.
        t.advance(c.seconds + 0.1);
        EXPECT_EQ(popup(), "");
        EXPECT_EQ(field("TransferUnclear.TranstionInput").text(), "120") << "the input keeps its text";
    }
}

class MoneyControls : public MoneyLobby { };

TEST_F(MoneyControls, DoNothingWhileTheirRequestWaits)
{
    t.store->set_string("upiid", "asha@upi");
    // Both endings must free the control: a lost connection may not leave it busy for good.
    for (bool reply_arrives : { true, false }) {
        for (const MoneyAction& c : money_actions()) {
            SCOPED_TRACE(std::string(c.operation) + (reply_arrives ? ", answered" : ", connection lost"));
            prepare(c);
            const std::size_t before = sent(c.endpoint).size();
            ASSERT_TRUE(tap_on_sheet(c.operation, c.sheet)); // nothing queued: the request waits
            t.frames(1);
            EXPECT_FALSE(control(c.operation).interactable()) << "the control looks busy";
            EXPECT_FALSE(tap(c.operation)) << "a second tap is refused";
            // Runs the handler directly, past the control that has just refused a tap, so this
            // tests the handler's own guard.
            t.app.screen().run_operation(control(c.operation), control(c.operation).operations.front());
            EXPECT_EQ(sent(c.endpoint).size(), before + 1) << "and the handler sends nothing more";

            if (reply_arrives)
                t.http.queue(c.endpoint, ok(c.reply));
            else
                t.http.queue(c.endpoint, no_connection());
            t.frames(2);
            EXPECT_TRUE(control(c.operation).interactable());
            // Queued before the tap, so the second request is answered in the frames below and
            // does not wait on into the next action.
            t.http.queue(c.endpoint, ok(c.reply));
            ASSERT_TRUE(tap(c.operation));
            EXPECT_EQ(sent(c.endpoint).size(), before + 2) << "it works again";
            t.frames(2);
        }
    }
}

}
}
