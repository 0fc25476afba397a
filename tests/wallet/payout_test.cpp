// Payout details and withdrawals: the form filled from stored details, the bank and UPI checks and updates, the
// two toggles that act as one switch, the withdrawal checks and the balance the reply writes.
#include "tests/support/DriverSession.h"
#include "tests/support/Rupees.h"
#include "tests/wallet/MoneyLobby.h"

#include <map>

namespace wallet_test {
namespace {

using test_support::no_connection;
using test_support::status;

using Form = std::vector<std::pair<std::string, std::string>>;

// Bank and UPI details are two separate updates on one payout form. These tests compare three
// places where a detail can be: the inputs, the client's store, and the fields of the request that
// was sent.
class PayoutDetails : public MoneyLobby {
protected:
    // Only types; it neither opens the sheet nor sends, so a test can queue a reply first and
    // choose how to tap the button.
    void fill_bank(
        const std::string& account, const std::string& ifsc, const std::string& holder, const std::string& bank)
    {
        type("AddBank.AccountNumberInput", account);
        type("AddBank.IFSCCodeInput", ifsc);
        type("AddBank.BankHolderInput", holder);
        type("AddBank.BankNameInput", bank);
    }
    // Reads the store itself and not the form, because the inputs keep what was typed even when
    // the service refuses it. A key that was never stored or was removed is expected to read as
    // empty text.
    std::string stored(const char* key) { return t.store->get_string(key); }
};

// The account alone decides whether the four bank inputs are filled, and the UPI id alone decides
// for the two UPI inputs. The holder, IFSC and bank name are in the store in each case, yet must
// stay hidden when the account is "0" or empty.
TEST_F(PayoutDetails, FormIsFilledFromPresentStoredDetails)
{
    struct Case {
        const char* what;
        const char* account;
        const char* upiid;
        bool bank_filled;
        bool upi_filled;
    };
    // An account of "0" leaves all four bank inputs empty although "Asha Rao" is stored beside it.
    // An account of "12" is shown as it is: the form applies no minimum length, whereas the
    // withdrawal toggles turn down anything under 4 characters.
    const Case cases[] = {
        { "both present", "123456789012", "asha@upi", true, true },
        { "stored zeros count as none", "0", "0", false, false },
        { "empty", "", "", false, false },
        { "short details are present all the same", "12", "a@b", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.store->set_string("account", c.account);
        t.store->set_string("holderbank", "Asha Rao");
        t.store->set_string("ifsccode", "SBIN0001234");
        t.store->set_string("bankname", "State Bank");
        t.store->set_string("upiid", c.upiid);
        t.store->set_string("holderupi", "Asha R");
        // The details must be in the store before this call, since the form takes its text from
        // there as the lobby loads.
        load();
        EXPECT_EQ(field("AddBank.AccountNumberInput").text(), c.bank_filled ? c.account : "");
        EXPECT_EQ(field("AddBank.BankHolderInput").text(), c.bank_filled ? "Asha Rao" : "");
        EXPECT_EQ(field("AddBank.IFSCCodeInput").text(), c.bank_filled ? "SBIN0001234" : "");
        EXPECT_EQ(field("AddBank.BankNameInput").text(), c.bank_filled ? "State Bank" : "");
        EXPECT_EQ(field("AddBank.UPIIdInput").text(), c.upi_filled ? c.upiid : "");
        EXPECT_EQ(field("AddBank.UPIHolderNameInput").text(), c.upi_filled ? "Asha R" : "");
    }
}

// The checks run in the order account, IFSC code, holder, bank name, and the first that fails
// gives the only popup. In the first case the other three fields are empty too, yet only the
// account is reported.
TEST_F(PayoutDetails, BankChecksStopAtTheFirstFailure)
{
    struct Case {
        const char* account;
        const char* ifsc;
        const char* holder;
        const char* bank;
        const char* popup; // for 2 seconds; "" when sent
    };
    // Each row gets one check further than the row before, which fixes the shortest accepted
    // lengths: 9 characters of account fail and 10 pass, 4 of IFSC fail and 5 pass, 2 of holder or
    // bank name fail and 3 pass. " 234567890" reaches 10 only through its leading space.
    const Case cases[] = {
        { "123456789", "", "", "", "Account Number Empty !" }, { "1234567890", "SBIN", "", "", "IFSC Code Empty !" },
        { "1234567890", "SBIN0", "As", "", "Bank Holder Name Empty !" },
        { "1234567890", "SBIN0", "Ash", "SB", "Bank Name Empty !" }, { "1234567890", "SBIN0", "Ash", "SBI", "" },
        { " 234567890", "SBIN0", "Ash", "SBI ", "" }, // nothing is trimmed: spaces count
    };
    load();
    // The message is empty on purpose: an accepted reply's message shows for 3 seconds, so a text
    // here would still be up when the popup is checked after 2.1.
    t.http.set_default("changebank.php", ok(R"([{"status":1,"message":""}])"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        // Requests add up over the cases, so each case compares with the count just before its own
        // tap.
        const std::size_t before = sent("changebank.php").size();
        fill_bank(c.account, c.ifsc, c.holder, c.bank);
        ASSERT_TRUE(tap_on_sheet("AddBank.UpdateBank", "PayoutPanel"));
        EXPECT_EQ(popup(), c.popup);
        if (*c.popup) {
            EXPECT_EQ(sent("changebank.php").size(), before);
        } else {
            ASSERT_EQ(sent("changebank.php").size(), before + 1);
            // The form is a list of pairs, so the comparison fixes the order of the fields and
            // their exact spelling as well as the values, which must be the text as typed.
            const Form expected { { "verToken", "tok-1" }, { "AccountNumber", c.account }, { "IFSCCode", c.ifsc },
                { "BankHolder", c.holder }, { "BankName", c.bank } };
            EXPECT_EQ(form_of(sent("changebank.php").back()), expected);
        }
        // Runs just past the popup's 2 seconds, which also keeps one case's popup from being read
        // as the next one's.
        t.advance(2.1);
        EXPECT_EQ(popup(), "");
    }
}

TEST_F(PayoutDetails, UpiUpdateNeedsEitherFieldLongEnoughAndNeitherEmpty)
{
    // An empty field would overwrite what the service holds of it with empty text.
    struct Case {
        const char* holder;
        const char* upiid;
        bool sent;
    };
    const Case cases[] = {
        { "Asha ", "asha@u", true },
        { "Ravi", "ravi@upi", true },   // a short name with a full UPI id
        { "Asha R", "a@upi", true },    // a full name with a short UPI id
        { "Ravi", "a@upi", false },     // neither long enough
        { "Asha ", "", false },         // the id empty
        { "", "asha@upi.bank", false }, // the name empty
        { "", "", false },
    };
    load();
    t.http.set_default("changeupid.php", ok(R"([{"status":1,"message":""}])"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + "|" + c.upiid);
        const std::size_t before = sent("changeupid.php").size();
        type("AddBank.UPIHolderNameInput", c.holder);
        type("AddBank.UPIIdInput", c.upiid);
        ASSERT_TRUE(tap_on_sheet("AddBank.UpdateUpi", "PayoutPanel"));
        // One text covers both fields and both reasons, unlike the bank form, which names the
        // field that failed.
        EXPECT_EQ(popup(), c.sent ? "" : "UPI / holder Empty");
        ASSERT_EQ(sent("changeupid.php").size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            const Form expected { { "verToken", "tok-1" }, { "Upiholeder", c.holder }, { "UPiId", c.upiid } };
            EXPECT_EQ(form_of(sent("changeupid.php").back()), expected);
        }
        t.advance(2.1);
    }
}

// Only a reply with status 1 may change the store. A refusal, a failed connection, a missing
// answer and a bare 204 must each leave the earlier details as they were, so that the client never
// holds details the service did not take.
TEST_F(PayoutDetails, AcceptedDetailsAreStoredAtOnceRefusedOnesNot)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
        bool stored;
        const char* popup;
        // How long the popup stays: 3 seconds for an accepted update and for connection trouble, 1
        // for a refusal, 0 where nothing is shown.
        double seconds;
    };
    const std::vector<Case> cases = {
        { "accepted", ok(R"([{"status":1,"message":"Details saved"}])"), true, "Details saved", 3 },
        { "refused", ok(R"([{"status":0,"message":"Invalid IFSC"}])"), false, "Invalid IFSC", 1 },
        { "no connection", no_connection(), false, not_sent_popup, 3 },
        { "no answer", no_answer(), false, unanswered_popup, 3 },
        { "status 204", status(204), false, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Old values that differ from the typed ones, so that a store left alone can be told from
        // one that was overwritten or cleared. The other four keys start absent and are expected
        // to read as empty.
        t.store->set_string("account", "1111111111");
        t.store->set_string("upiid", "old@upi");
        load();
        // Both endpoints get the same outcome, so one expected popup fits whichever of the two
        // replies is handled last.
        t.http.queue("changebank.php", c.outcome);
        t.http.queue("changeupid.php", c.outcome);
        fill_bank("2222222222", "HDFC0001", "Ravi", "HDFC");
        ASSERT_TRUE(tap_on_sheet("AddBank.UpdateBank", "PayoutPanel"));
        type("AddBank.UPIHolderNameInput", "Ravi Kumar");
        type("AddBank.UPIIdInput", "ravi@upi");
        ASSERT_TRUE(tap("AddBank.UpdateUpi"));
        // The replies are handled in a frame after the taps; without it the store would still hold
        // the old details in the accepted case too.
        t.frames(1);
        EXPECT_EQ(popup(), c.popup);
        EXPECT_EQ(stored("account"), c.stored ? "2222222222" : "1111111111");
        EXPECT_EQ(stored("ifsccode"), c.stored ? "HDFC0001" : "");
        EXPECT_EQ(stored("holderbank"), c.stored ? "Ravi" : "");
        EXPECT_EQ(stored("bankname"), c.stored ? "HDFC" : "");
        EXPECT_EQ(stored("upiid"), c.stored ? "ravi@upi" : "old@upi");
        EXPECT_EQ(stored("holderupi"), c.stored ? "Ravi Kumar" : "");
        EXPECT_EQ(field("AddBank.AccountNumberInput").text(), "2222222222") << "the inputs keep their text";
        t.advance(c.seconds + 0.1);
        EXPECT_EQ(popup(), "");
        // The accepted case comes first and writes these keys; left in place, "HDFC0001" would be
        // found by the refused case, which expects no IFSC code. The account and UPI id need no
        // removal, as each case sets them again.
        t.store->remove("ifsccode");
        t.store->remove("holderbank");
        t.store->remove("bankname");
        t.store->remove("holderupi");
    }
}

// The toggles and the text are looked up on each call, so no test holds a reference across a load.
class Withdrawal : public MoneyLobby {
protected:
    platform::Node& upi() { return field("WithDrawalsData.myToggleUPI"); }
    platform::Node& bank() { return field("WithDrawalsData.myToggleBank"); }
    std::string shows() { return field("WithDrawalsData.ErrorShow").text(); }
    // Makes the withdrawal sheet and the funds sheet under it active before the tap. It does not
    // check that the toggle moved, because a tap without usable details rightly leaves it off;
    // callers check the state themselves.
    void flip(platform::Node& toggle)
    {
        t.node("WithdrawPanel").set_active(true);
        t.node("FundPanel").set_active(true);
        t.tap(toggle);
    }
};

// At most one toggle is on. Tapping one turns the other off even when the tapped one is then
// turned down for lack of details, so a failed change of mind leaves nothing chosen rather than
// the earlier choice.
TEST_F(Withdrawal, TogglesActAsOneSwitchAndDescribeTheTappedOne)
{
    struct Case {
        const char* what;
        const char* upiid;
        const char* account;
        std::vector<const char*> taps; // "upi" or "bank", in order
        bool upi_on, bank_on;
        const char* shows;
    };
    // The text follows the last tap and not the state: UPI tapped twice ends with both toggles off
    // but still shows "asha@upi". Details need at least 4 characters, so "a@b" counts as pending
    // and "a@bc" can be chosen; a stored "0" fails the same way.
    const Case cases[] = {
        { "UPI chosen", "asha@upi", "1234567890", { "upi" }, true, false, "asha@upi" },
        { "bank chosen", "asha@upi", "1234567890", { "bank" }, false, true, "1234567890" },
        { "bank, then UPI", "asha@upi", "1234567890", { "bank", "upi" }, true, false, "asha@upi" },
        { "UPI, then bank", "asha@upi", "1234567890", { "upi", "bank" }, false, true, "1234567890" },
        { "UPI tapped off again", "asha@upi", "1234567890", { "upi", "upi" }, false, false, "asha@upi" },
        { "stored UPI id of 0", "0", "1234567890", { "upi" }, false, false, "Your Upi Kyc is Pending" },
        { "UPI id of 3 characters", "a@b", "1234567890", { "upi" }, false, false, "Your Upi Kyc is Pending" },
        { "UPI id of 4 characters", "a@bc", "1234567890", { "upi" }, true, false, "a@bc" },
        { "account of 3 characters", "asha@upi", "123", { "bank" }, false, false, "Your Bank Kyc is Pending" },
        { "UPI, then a bank without KYC", "asha@upi", "", { "upi", "bank" }, false, false, "Your Bank Kyc is Pending" },
        { "bank, then a UPI without KYC", "", "1234567890", { "bank", "upi" }, false, false,
            "Your Upi Kyc is Pending" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.store->set_string("upiid", c.upiid);
        t.store->set_string("account", c.account);
        // Lines from earlier cases would otherwise remain: the case of "a@bc" expects no complaint
        // about a short id, but would find the one logged for "a@b" just before it.
        t.log.lines.clear();
        load();
        EXPECT_FALSE(upi().on());
        EXPECT_FALSE(bank().on());
        EXPECT_EQ(shows(), "") << "the set-up runs no handler";
        for (const char* which : c.taps)
            flip(std::string(which) == "upi" ? upi() : bank());
        EXPECT_EQ(upi().on(), c.upi_on);
        EXPECT_EQ(bank().on(), c.bank_on);
        EXPECT_EQ(shows(), c.shows);
        // Checked in both directions: the line must be there when the UPI id is turned down and
        // absent otherwise, including when it is the bank account that is pending.
        EXPECT_EQ(t.logged("UPI ID too short or not set."), std::string(c.shows) == "Your Upi Kyc is Pending");
    }
}

TEST_F(Withdrawal, WithoutBothTogglesTheSetUpOnlyLogs)
{
    // The layout has everything but the bank toggle. The UPI toggle starts on because the normal
    // set-up leaves both off; finding it still on shows that the set-up stopped before touching
    // it.
    t.load_layout("Probe", R"({ "root": { "name": "Root", "controllers": ["WithDrawalsData"], "children": [
        { "kind": "input", "name": "WithdrawalAmount" }, { "kind": "label", "name": "ErrorShow" },
        { "kind": "toggle", "name": "myToggleUPI", "on": true } ] } })");
    EXPECT_TRUE(t.logged("One or both toggles are not assigned!"));
    EXPECT_TRUE(t.node("myToggleUPI").on()) << "nothing is switched";
}

// A request needs a chosen toggle, an amount not below the stored limit and not above the
// winnings. Both bounds are inclusive, and the amount goes out as the text that was typed.
TEST_F(Withdrawal, RequestChecksChoiceLimitAndWinnings)
{
    struct Case {
        const char* what;
        const char* choice; // "upi", "bank" or ""
        int limit;
        test_support::Rupees winnings;
        const char* amount;
        const char* popup; // for 2 seconds
        const char* type;  // sent, or null
    };
    // With a limit of 500, "499" is stopped and "500" is sent; with winnings of 300, "300" is sent
    // and "400" is stopped. "abc" ends without popup or request. The last row needs exact paise:
    // as floats, 16777216.01 and 16777216.02 are both 16777216, and the request would wrongly go
    // through.
    const Case cases[] = {
        { "nothing chosen", "", 0, 1000, "100", "Please select UPI ya Bank option", nullptr },
        { "below the limit", "bank", 500, 1000, "499", "Withdrawla Limit500", nullptr },
        { "at the limit", "bank", 500, 1000, "500", "", "2" },
        { "more than the winnings", "upi", 0, 300, "400", "Your Wallet is empty", nullptr },
        { "all the winnings", "upi", 0, 300, "300", "", "1" },
        { "not a number", "upi", 0, 300, "abc", "", nullptr },
        { "a fraction", "upi", 0, 300, "99.5", "", "1" },
        { "to the paisa", "upi", 0, 999999.99, "999999.99", "", "1" },
        { "beyond a float's digits", "upi", 0, 16777217, "16777217", "", "1" },
        { "a paisa more than the winnings", "upi", 0, 16777216.01, "16777216.02", "Your Wallet is empty", nullptr },
    };
    t.store->set_string("upiid", "asha@upi");
    t.store->set_string("account", "1234567890");
    t.http.set_default("withrequest.php", ok(R"([{"status":1,"winamount":0,"message":""}])"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.store->set_int("withlimit", c.limit);
        // Loaded anew for each case, as an accepted request sets the winnings to the reply's 0 and
        // a toggle may still be on. The deposit of 5000 must not help: "400" against winnings of
        // 300 is refused despite it.
        load(5000, c.winnings);
        const std::size_t before = sent("withrequest.php").size();
        if (*c.choice)
            flip(std::string(c.choice) == "upi" ? upi() : bank());
        type("WithDrawalsData.WithdrawalAmount", c.amount);
        ASSERT_TRUE(tap_on_sheet("WithDrawalsData.GenrateRequest", "WithdrawPanel"));
        EXPECT_EQ(popup(), c.popup);
        auto requests = sent("withrequest.php");
        if (!c.type) {
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_EQ(requests.size(), before + 1);
            // The type tells the service where the money goes: "1" for UPI and "2" for the bank.
            const Form expected { { "verToken", "tok-1" }, { "WithAMount", c.amount }, { "type", c.type } };
            EXPECT_EQ(form_of(requests.back()), expected);
        }
        t.advance(2.1);
        EXPECT_EQ(popup(), "");
    }
}

// The new winnings are the figure in the reply, not a subtraction made by the client: 300 less the
// 150 asked for would be 150, but the reply says 150.5 and that is what must be held and shown.
// The refusal carries a winamount of 0, which must be ignored.
TEST_F(Withdrawal, ReplyWritesTheWinningsOnly)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
        test_support::Rupees winnings;
        const char* popup;
        double seconds;
    };
    const std::vector<Case> cases = {
        { "accepted", ok(R"([{"status":1,"winamount":150.5,"message":"Withdrawal requested"}])"), 150.5f,
            "Withdrawal requested", 3 },
        { "refused", ok(R"([{"status":0,"winamount":0,"message":"Outside withdrawal hours"}])"), 300,
            "Outside withdrawal hours", 1 },
        { "no connection", no_connection(), 300, not_sent_popup, 3 },
        { "no answer", no_answer(), 300, unanswered_popup, 3 },
        { "status 204", status(204), 300, "", 0 },
    };
    t.store->set_string("upiid", "asha@upi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(5000, 300, 7);
        t.http.queue("withrequest.php", c.outcome);
        // This also brings up the withdrawal sheet, so the button can be tapped directly below.
        flip(upi());
        type("WithDrawalsData.WithdrawalAmount", "150");
        ASSERT_TRUE(tap("WithDrawalsData.GenrateRequest"));
        t.frames(1);
        EXPECT_EQ(Wallet::winWallet, c.winnings);
        EXPECT_EQ(Wallet::depositWallet, test_support::rupees(5000));
        EXPECT_EQ(Wallet::UnclearWallet, test_support::rupees(7));
        EXPECT_EQ(popup(), c.popup);
        if (std::string(c.what) == "accepted") {
            EXPECT_EQ(t.node("HomeLiveWallet").text(), "150.5");
            EXPECT_EQ(field("UserDataManager.WinWalletaddfundsPanel").text(), "₹150.5");
        }
        t.advance(c.seconds + 0.1);
        EXPECT_EQ(popup(), "");
    }
}

// No load comes between the two attempts, so the toggle has to look at the stored id when it is
// tapped; a copy taken as the lobby loaded would still be empty.
TEST_F(Withdrawal, AcceptedUpiIdIsChosenWithoutSigningInAgain)
{
    load(0, 1000);
    // The refused tap leaves the toggle off, which is why the second tap further down turns it on
    // instead of off.
    flip(upi());
    EXPECT_EQ(shows(), "Your Upi Kyc is Pending");
    t.http.queue("changeupid.php", ok(R"([{"status":1,"message":"Saved"}])"));
    type("AddBank.UPIHolderNameInput", "Asha Rao");
    type("AddBank.UPIIdInput", "asha@upi");
    ASSERT_TRUE(tap_on_sheet("AddBank.UpdateUpi", "PayoutPanel"));
    // The id reaches the store only when the reply is handled, so the toggle must not be tapped
    // before this frame.
    t.frames(1);
    flip(upi());
    EXPECT_TRUE(upi().on());
    EXPECT_EQ(shows(), "asha@upi");
}

}
}

namespace wallet_test {
namespace {

// The first player's payout details stay in the store after log-out, but the next player to sign in, by whichever
// way, sees none of them: not in the payout form, not behind the withdrawal switches. Each reply here is a
// profile without payout details, as a service sends it for a new account.
TEST(PayoutDetailsOfTheNextPlayer, NoneOfThePreviousPlayersShow)
{
    const std::string first = R"([{"status":1,"vertoken":"tok-a","mobile":"9876543210","upiid":"asha@okbank",
        "holderupi":"Asha Rao","account":"123456789012","holderbank":"Asha Rao","ifsccode":"SBIN0001234",
        "bankname":"State Bank"}])";
    // Has no payout fields at all, so any detail seen after this sign-in can only have come from
    // the first player.
    const std::string next = R"([{"status":1,"vertoken":"tok-b","mobile":"9123456780"}])";
    struct Case {
        const char* way;
        const char* endpoint;
        const char* script;
    };
    const Case cases[] = {
        { "a password sign-in", "loginpass.php",
            "set @Login.UsermobileLogin 9123456780\nset @Login.PasswordLogin secret2\n"
            "tap-op Login.LoginWithPassword\n" },
        { "a registration", "registerpass.php",
            "tap OpenRegister\nset @Login.UsermobileReg 9123456780\nset @Login.UserPasswordReg regpass9\n"
            "tap-op Login.RegisterPass\n" },
        { "guest play", "playasguestlogin.php", "tap-op Login.PlayAsGuest\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        test_support::Session session;
        session.service.queue("loginpass.php", ok(first));
        // For the password sign-in this is the same endpoint as the first reply, so the order of
        // the two queue calls matters: the first player's profile has to be answered first.
        session.service.queue(c.endpoint, ok(next));
        // The preferences are listed after the log-out and before the second sign-in, so they show
        // what the first player left behind and not what the next sign-in makes of it.
        session.run("wait 3.1\nset @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin secret1\n"
                    "tap-op Login.LoginWithPassword\nwait 1\ntap SideLogout\nwait 3.5\nprefs\n"
            + std::string(c.script)
            + "wait 1\ndump @AddBank.AccountNumberInput\ndump @AddBank.UPIIdInput\n"
              "dump @AddBank.UPIHolderNameInput\ndump @AddBank.BankHolderInput\n"
              "tap SideFunds\nwait 1\ntap FundWithdraw\ntoggle @WithDrawalsData.myToggleUPI on\n"
              "dump @WithDrawalsData.ErrorShow\ntoggle @WithDrawalsData.myToggleBank on\n"
              "dump @WithDrawalsData.ErrorShow\ndump @WithDrawalsData.myToggleBank\n");
        EXPECT_TRUE(session.lines_of("error").empty()) << session.lines_of("error").front().dump();
        // Sign-in screen, lobby, sign-in screen, lobby: a missing one would mean that the log-out
        // or the second sign-in did not happen, and the empty inputs below would prove nothing.
        ASSERT_EQ(session.lines_of("screen").size(), 4U) << "in, out and in again";
        std::map<std::string, std::string> kept;
        for (auto& pref : session.lines_of("pref"))
            kept[pref["key"]] = pref["value"].is_string() ? pref["value"].get<std::string>() : "";
        EXPECT_EQ(kept["account"], "123456789012") << "kept in the store after log-out";
        EXPECT_EQ(kept["upiid"], "asha@okbank") << "kept in the store after log-out";
        for (const char* input : { "/AccountNumberInput", "/UPIIdInput", "/UPIHolderNameInput", "/BankHolderInput" })
            EXPECT_EQ(session.node(input)["text"], "") << input;
        // One text for each dump, in script order: UPI first, then bank. Both say pending although
        // the first player's id and account are long enough to be chosen.
        EXPECT_EQ(session.texts_of("/ErrorShow"),
            (std::vector<std::string> { "Your Upi Kyc is Pending", "Your Bank Kyc is Pending" }));
        // Dumped after the script asked for it to be on, so off here means that the switch itself
        // turned the request down.
        EXPECT_EQ(session.node("/myToggleBank")["on"], false);
    }
}

}
}
