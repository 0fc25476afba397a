// Every request that moves money or changes the account carries the key of the player's action in the
// Idempotency-Key header: the same key while the player tries the same action again after no usable reply came,
// a new one once the service has answered or when the inputs change. Reads carry none.
#include "tests/wallet/MoneyLobby.h"

#include <regex>

namespace wallet_test {
namespace {

using test_support::no_connection;
using test_support::status;

class ActionKeys : public MoneyLobby { };

TEST_F(ActionKeys, ATryAgainKeepsTheKeyAndTheNextActionGetsANewOne)
{
    struct Case {
        const char* operation;
        const char* sheet;
        const char* endpoint;
        std::vector<std::pair<const char*, const char*>> inputs;
        std::pair<const char*, const char*> changed; // another value of one input: another action
        const char* reply;
    };
    const Case cases[] = {
        { "Depostie.RequestDeposite", "DepositPanel", "depostierequest.php",
            { { "Depostie.AmountInput", "500" }, { "Depostie.TranstionInput", "123456789012" } },
            { "Depostie.TranstionInput", "123456789013" }, R"([{"status":1,"message":"ok"}])" },
        { "WithDrawalsData.GenrateRequest", "WithdrawPanel", "withrequest.php",
            { { "WithDrawalsData.WithdrawalAmount", "100" } }, { "WithDrawalsData.WithdrawalAmount", "101" },
            R"([{"status":1,"winamount":1000,"message":"ok"}])" },
        { "TransferUnclear.RequestTransfer", "TransferPanel", "transferequest.php",
            { { "TransferUnclear.TranstionInput", "100" } }, { "TransferUnclear.TranstionInput", "60" },
            R"([{"status":1,"UnclearWallet":200,"winamoiunt":1000,"message":"ok"}])" },
        { "AddBank.UpdateBank", "PayoutPanel", "changebank.php",
            { { "AddBank.AccountNumberInput", "1234567890" }, { "AddBank.IFSCCodeInput", "SBIN0001" },
                { "AddBank.BankHolderInput", "Asha" }, { "AddBank.BankNameInput", "SBI" } },
            { "AddBank.BankNameInput", "HDFC" }, R"([{"status":1,"message":"ok"}])" },
        { "AddBank.UpdateUpi", "PayoutPanel", "changeupid.php",
            { { "AddBank.UPIHolderNameInput", "Asha Rao" }, { "AddBank.UPIIdInput", "asha@upi" } },
            { "AddBank.UPIIdInput", "asha@okbank" }, R"([{"status":1,"message":"ok"}])" },
        { "ChangePassword.PasswrodChange", "PasswordPanel", "passwrodch.php",
            { { "ChangePassword.OldPasswrod", "secret1" }, { "ChangePassword.NewPasswrod", "secret2" } },
            { "ChangePassword.NewPasswrod", "secret3" }, R"([{"status":1,"message":"ok"}])" },
    };
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    t.store->set_string("upiid", "asha@upi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        load(0, 1000, 200);
        t.node("WithdrawPanel").set_active(true);
        t.node("FundPanel").set_active(true);
        t.tap(field("WithDrawalsData.myToggleUPI"));
        for (auto& [qualified, text] : c.inputs)
            type(qualified, text);
        // Each try: what the transport reports, and whether its key is the first try's.
        struct Try {
            const char* what;
            platform::net::HttpOutcome outcome;
            bool same_key;
        };
        const std::vector<Try> tries = {
            { "first try, no answer", no_answer(), true },
            { "tried again, not sent", no_connection(), true },
            { "tried again, an error status", status(502), true },
            { "tried again, answered", ok(c.reply), true },
            { "the same inputs once more: a new action", ok(c.reply), false },
        };
        std::string first_key;
        for (const Try& attempt : tries) {
            SCOPED_TRACE(attempt.what);
            t.http.queue(c.endpoint, attempt.outcome);
            ASSERT_TRUE(tap_on_sheet(c.operation, c.sheet));
            t.frames(2);
            const std::string key = sent(c.endpoint).back().idempotency_key;
            EXPECT_TRUE(std::regex_match(key, uuid)) << key;
            if (first_key.empty())
                first_key = key;
            EXPECT_EQ(key == first_key, attempt.same_key) << key;
            t.advance(3.1);
        }
        const std::string last_key = sent(c.endpoint).back().idempotency_key;
        type(c.changed.first, c.changed.second);
        t.http.queue(c.endpoint, no_answer());
        ASSERT_TRUE(tap_on_sheet(c.operation, c.sheet));
        t.frames(2);
        EXPECT_NE(sent(c.endpoint).back().idempotency_key, last_key) << "changed inputs make another action";
        EXPECT_EQ(field(c.changed.first).text(), c.changed.second) << "what was typed stays";
        t.advance(3.1);
    }
    for (const auto& request : t.http.requests_to("livewalletdata.php"))
        EXPECT_EQ(request.idempotency_key, "") << "a read carries no key";
}

}
}
