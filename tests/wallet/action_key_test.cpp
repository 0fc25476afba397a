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
    std::vector<MoneyAction> cases = money_actions();
    cases.push_back({ "ChangePassword.PasswrodChange", "PasswordPanel", "passwrodch.php",
        { { "ChangePassword.OldPasswrod", "secret1" }, { "ChangePassword.NewPasswrod", "secret2" } },
        R"([{"status":1,"message":"ok"}])" });
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    t.store->set_string("upiid", "asha@upi");
    for (const MoneyAction& c : cases) {
        SCOPED_TRACE(c.operation);
        prepare(c);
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
        // Another last digit or letter of the first input makes another action.
        const std::string last_key = sent(c.endpoint).back().idempotency_key;
        const auto [changed_field, typed] = c.inputs.front();
        std::string changed = typed;
        changed.back() = changed.back() == '1' ? '2' : '1';
        type(changed_field, changed);
        Wallet::winWallet = test_support::rupees(1000);
        Wallet::UnclearWallet = test_support::rupees(200);
        t.http.queue(c.endpoint, no_answer());
        ASSERT_TRUE(tap_on_sheet(c.operation, c.sheet));
        t.frames(2);
        EXPECT_NE(sent(c.endpoint).back().idempotency_key, last_key) << "changed inputs make another action";
        EXPECT_EQ(field(changed_field).text(), changed) << "what was typed stays";
        t.advance(3.1);
    }
    for (const auto& request : t.http.requests_to("livewalletdata.php"))
        EXPECT_EQ(request.idempotency_key, "") << "a read carries no key";
}

}
}
