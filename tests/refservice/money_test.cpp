// Deposits, the payment page, withdrawals, payout details, the unclear wallet and its transfer.
#include "tests/refservice/ServiceFixture.h"
#include "tests/support/Processes.h"

#include "refservice/Payments.h"

namespace refservice_test {
namespace {

using Money = OnBothStores;
// Each TEST_P below runs once for every store that both_stores yields, so an expectation here has
// to hold on all of them. SQL that only one store understands belongs in a plain TEST, as the
// sqlite_schema queries further down do.
INSTANTIATE_TEST_SUITE_P(BothStores, Money, both_stores, store_name);

using refservice::operator_commands::Verdict;

// Finds the row a test has just caused by taking the highest id, which works because each test
// asks right after its own request. MAX over an empty table is NULL, and that becomes 0. The table
// name is pasted into the SQL, since a name cannot be a bound parameter, so pass only fixed names.
std::int64_t last_id(Service& service, const char* table)
{
    return service.context().database.read([&](refservice::Transaction& tx) {
        return tx.integer(std::string("SELECT MAX(id) FROM ") + table).value_or(0);
    });
}

// Follows a deposit from report to decision: the player's request only records a claim, and the
// wallet changes when decide_deposit approves it. A rejected claim changes nothing but its state
// in the history.
TEST_P(Money, DepositRequestsWaitForTheOperator)
{
    Service service;
    const std::string token = service.player("9000000201");
    // Each row breaks one rule and is otherwise valid: 99.5 is under the minimum of 100, UTR1234
    // is too short, 500.001 is finer than a paisa and abc is no number.
    const struct {
        std::string amount;
        std::string reference;
        std::string message;
    } refusals[] = {
        { "99.5", "UTR123456789", "Minimum deposit is \u20b9100" },
        { "500", "UTR1234", "invalid transaction id" },
        { "500.001", "UTR123456789", "Field amount must be an amount in rupees" },
        { "abc", "UTR123456789", "Field amount must be an amount in rupees" },
    };
    for (const auto& c : refusals)
        EXPECT_EQ(service.first("depostierequest.php",
                      { { "verToken", token }, { "amount", c.amount }, { "Trastiposn", c.reference } })["message"],
            c.message);

    // UTR123456789 already appeared in three refused requests above, so its acceptance here shows
    // that a refused request does not use up its reference.
    const Json accepted = service.first(
        "depostierequest.php", { { "verToken", token }, { "amount", "250.5" }, { "Trastiposn", "UTR123456789" } });
    EXPECT_EQ(accepted["status"], 1) << accepted.dump();
    // The repeat is refused while the first request is still undecided, so a reference is taken
    // from the moment it is reported, not from its approval.
    EXPECT_EQ(service.first("depostierequest.php",
                  { { "verToken", token }, { "amount", "250.5" }, { "Trastiposn", "UTR123456789" } })["message"],
        "This transaction id was already reported");
    EXPECT_EQ(service.wallet(token)["wallet"], 0.0);
    const std::int64_t deposit = last_id(service, "deposits");
    EXPECT_NE(refservice::operator_commands::pending(service.context()).find("deposit " + std::to_string(deposit)),
        std::string::npos);
    refservice::operator_commands::decide_deposit(service.context(), deposit, Verdict::approve);
    EXPECT_EQ(service.wallet(token)["wallet"], 250.5);
    // A deposit can be decided once. A second approval that went through would make the wallet
    // 501, and the balance check after the rejected deposit below would catch that too.
    EXPECT_THROW(refservice::operator_commands::decide_deposit(service.context(), deposit, Verdict::approve),
        refservice::Refusal);

    // A new reference is needed here, because the first one is taken and would be refused before
    // the operator had anything to reject.
    service.first(
        "depostierequest.php", { { "verToken", token }, { "amount", "300" }, { "Trastiposn", "UTR223456789" } });
    refservice::operator_commands::decide_deposit(service.context(), last_id(service, "deposits"), Verdict::reject);
    EXPECT_EQ(service.wallet(token)["wallet"], 250.5);

    const Json history = service.post("depostiehis.php", { { "verToken", token }, { "page", "1" } }).json;
    // Two rows, although seven requests were sent: the four refusals and the repeat leave no trace
    // in the history. The newest comes first, so index 0 is the rejected 300 and index 1 the paid
    // 250.5.
    ASSERT_EQ(history["Depositehistory"].size(), 2u);
    EXPECT_EQ(history["Depositehistory"][0]["passyafall"], refservice::request_rejected);
    EXPECT_EQ(history["Depositehistory"][1]["passyafall"], refservice::request_paid);
    EXPECT_EQ(history["Depositehistory"][1]["Amount"], 250.5);
}

// References are brought to one form before they are compared, so that a single bank transfer
// cannot be claimed twice by changing its case, spacing or character width.
TEST_P(Money, OneTransactionReferenceIsTakenOnceHoweverItIsWritten)
{
    Service service;
    const std::string token = service.player("9000000202");
    // The amount stays at a valid 500, so the reference alone decides which message comes back.
    const auto report = [&](const std::string& reference) {
        return service.first("depostierequest.php",
            { { "verToken", token }, { "amount", "500" }, { "Trastiposn", reference } })["message"];
    };
    EXPECT_EQ(report("UTR123456789"), "Deposit request of \u20b9500 received. It is credited once verified");
    // The first five rows reduce to UTR123456789: lower case, plain spaces, full-width letters and
    // digits, zero-width characters, and no-break or ideographic spaces. The other four stay
    // invalid: a hyphen, an exclamation mark or an accented letter is refused rather than dropped,
    // and "UTR 1234" is too short once its space is gone.
    const struct {
        const char* reference;
        const char* message;
    } cases[] = {
        { "utr123456789", "This transaction id was already reported" },
        { " UTR 1234 5678 9 ", "This transaction id was already reported" },
        { "\uff35\uff34\uff32\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18\uff19",
            "This transaction id was already reported" },
        { "UTR\u200b123456789\ufeff", "This transaction id was already reported" },
        { "UTR\u00a0123\u3000456789", "This transaction id was already reported" },
        { "UTR-123456789", "invalid transaction id" },
        { "UTR123456789!", "invalid transaction id" },
        { "UTR\u00e9123456789", "invalid transaction id" },
        { "UTR 1234", "invalid transaction id" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(report(c.reference), c.message) << c.reference;
    // The operator sees the reduced form. The double spaces on both sides are part of the search,
    // so a reference with anything extra attached to it would not match.
    EXPECT_NE(
        refservice::operator_commands::pending(service.context()).find("  UPI UTR123456789  "), std::string::npos);
}

// Player text never holds a character that steers a terminal, and what an older store holds is shown escaped.
TEST_P(Money, HiddenControlsAreRefusedInPlayerTextAndEscapedForTheOperator)
{
    Service service;
    const std::string token = service.player("9000000203");
    for (const char* holder : { "Asha\u009b2J", "Asha \u202eoaR", "Asha\u2066Rao", "Asha\u200fRao", "Asha\x1b[2J" })
        EXPECT_EQ(service.first("changeupid.php",
                      { { "verToken", token }, { "Upiholeder", holder }, { "UPiId", "asha@okbank" } })["message"],
            "Field Upiholeder is not valid text")
            << holder;
    // Devanagari letters with a combining vowel sign are accepted, so the check must not be
    // tightened to ASCII or to letters alone.
    EXPECT_EQ(service.first("changeupid.php",
                  { { "verToken", token }, { "Upiholeder", "\u0906\u0936\u093e Rao" },
                      { "UPiId", "asha@okbank" } })["status"],
        1);

    // The row goes straight into the table because changeupid.php would refuse this holder, as the
    // loop above shows. Account 1 is taken to be the player registered at the start, and state 0
    // is what makes pending list the row.
    service.context().database.write([](refservice::Transaction& tx) {
        tx.exec("INSERT INTO withdrawals(account_id, amount_paise, type, payout_detail, state, created_at) "
                "VALUES(1, 50000, 1, ?, 0, 0)",
            "UPI asha@okbank (Asha \u202eoaR\u009b2J\x1b[H)");
    });
    const std::string pending = refservice::operator_commands::pending(service.context());
    EXPECT_NE(pending.find("to UPI asha@okbank (Asha \\u{202E}oaR\\u{009B}2J\\u{001B}[H)"), std::string::npos)
        << pending;
}

// The opening minute is included and the closing minute is not: 10:00 and 21:59 are accepted, 9:59
// and 22:00 are refused.
TEST_P(Money, WithdrawalsAreTakenOnlyInTheStatedHours)
{
    Service service;
    const std::string token = service.player("9000000222");
    // The UPI id and the winnings have to be in place before the loop. Without them a request
    // inside the hours would be refused for another reason and the accepted rows would fail.
    service.first(
        "changeupid.php", { { "verToken", token }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@okbank" } });
    service.fund_winnings(token, "9000000222", 2000);
    const Fields upi = { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } };
    const struct {
        int hour;
        int minute;
        const char* message;
    } cases[] = {
        { 2, 49, "Withdrawals are taken 10:00 AM to 10:00 PM only. Please try again then" },
        { 9, 59, "Withdrawals are taken 10:00 AM to 10:00 PM only. Please try again then" },
        { 10, 0, "Withdrawal request of \u20b9500 received" },
        { 21, 59, "Withdrawal request of \u20b9500 received" },
        { 22, 0, "Withdrawals are taken 10:00 AM to 10:00 PM only. Please try again then" },
    };
    for (const auto& c : cases) {
        service.set_time(at(c.hour, c.minute));
        EXPECT_EQ(service.first("withrequest.php", upi)["message"], c.message) << c.hour << ":" << c.minute;
    }
    // Of the 2000 won, the two accepted requests took 500 each as soon as they were made, which
    // leaves 1000. The three refused ones took nothing.
    EXPECT_EQ(service.wallet(token)["WinAmount"], 1000.0);
    EXPECT_EQ(service.first("validatetoken.php", { { "token", token } })["withdrawal_rules"],
        "10:00 AM to 10:00 PM, every day");
}

// The path is a GET with the token, a redirect to a page named by a payment handle, and a POST of
// that handle, which credits the wallet and redirects to the same page. After the first step the
// handle alone identifies the payment.
TEST_P(Money, ThePaymentPageCreditsOncePerPayment)
{
    Service service;
    const std::string token = service.player("9000000211");
    auto client = service.client();

    // The token's request binds the payment and sends the browser on to the payment's own page.
    auto opened = client.Get(("/api/getway/index.php?amount=250.5&token=" + token).c_str());
    ASSERT_TRUE(opened);
    // The client must not follow redirects, or the 303 and its Location header could not be
    // examined here.
    ASSERT_EQ(opened->status, 303) << opened->body;
    const std::string location = opened->get_header_value("Location");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It has to be an ASSERT, because the substr below throws if the string is shorter than
    // the prefix.
    ASSERT_EQ(location.rfind("index.php?payment=", 0), 0u) << location;
    // 18 is the length of "index.php?payment=": 9 for the file name, 1 for the question mark and 8
    // for "payment=". Change both together.
    const std::string handle = location.substr(18);
    EXPECT_EQ(location.find(token), std::string::npos) << "the address bar must not carry the token";

    // Location is relative to the page that sent it, so the directory is put in front by hand.
    const Reply page = service.get("/api/getway/" + location);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_NE(page.body.find("name=\"payment\" value=\"" + handle + "\""), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find(token), std::string::npos) << "the page must not carry the token";
    EXPECT_EQ(service.wallet(token)["wallet"], 0) << "showing the page pays nothing";

    // Paying, and paying again (a second press, a form sent again from the history), credit once and both
    // answer with the way back to the payment's page, which now shows the result.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        auto paid = client.Post("/api/getway/index.php", "payment=" + handle, "application/x-www-form-urlencoded");
        ASSERT_TRUE(paid);
        EXPECT_EQ(paid->status, 303) << paid->body;
        EXPECT_EQ(paid->get_header_value("Location"), location);
        // The first press takes the wallet from 0 to 250.5 and the second leaves it there; a
        // repeated credit would show 501.
        EXPECT_EQ(service.wallet(token)["wallet"], 250.5);
    }
    const Reply result = service.get("/api/getway/" + location);
    EXPECT_EQ(result.status, 200);
    EXPECT_NE(result.body.find("was added to your deposit wallet"), std::string::npos) << result.body;
    EXPECT_EQ(result.body.find("<form"), std::string::npos) << "a paid payment offers no button";
}

TEST_P(Money, ThePaymentPageSpeaksToThePlayer)
{
    Service service;
    const std::string token = service.player("9000000212");
    struct Case {
        std::string query;
        std::string message;
    };
    // The third row has a bad amount and an unknown token and gets the message about the amount,
    // so the amount's form is checked before the sign-in. A missing parameter and a surplus one
    // share the message about an incomplete link.
    const std::vector<Case> cases = {
        { "amount=50&token=" + token,
            "The smallest deposit is \u20b9100.00. Please enter a larger amount in the app." },
        { "amount=500&token=wrong",
            "Your sign-in has expired. Please sign in to the app again and start the payment from there." },
        { "amount=%3Cscript%3E&token=x",
            "The amount of this payment is not a number of rupees. Please enter it again in the app." },
        { "amount=-100&token=" + token,
            "The amount of this payment is not a number of rupees. Please enter it again in the app." },
        { "amount=500", "This payment link is not complete. Please start the payment again from the app." },
        { "amount=500&token=" + token + "&extra=1",
            "This payment link is not complete. Please start the payment again from the app." },
        { "payment=00ff", "This payment is unknown. Please start the payment again from the app." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Reply page = service.get("/api/getway/index.php?" + c.query);
        EXPECT_EQ(page.status, 400);
        EXPECT_NE(page.body.find(c.message), std::string::npos) << page.body;
        // The query's %3Cscript%3E decodes to this tag, so finding it would mean that the page
        // repeats the player's input unescaped.
        EXPECT_EQ(page.body.find("<script>"), std::string::npos);
        // The JSON endpoints answer the same kind of mistake with texts such as "Field amount must
        // be an amount in rupees"; this page has to word it for the player instead.
        EXPECT_EQ(page.body.find("Field "), std::string::npos) << "no message written for a programmer";
        EXPECT_NE(page.body.find("<a href=\"matka://funds\">Back to the app</a>"), std::string::npos);
    }
    auto client = service.client();
    // Paying an unknown handle is refused like opening one, and the wallet check after it covers
    // this request together with all the cases above.
    auto unknown = client.Post("/api/getway/index.php", "payment=00ff", "application/x-www-form-urlencoded");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);
    EXPECT_EQ(service.wallet(token)["wallet"], 0);
}

TEST_P(Money, ThePaymentPageLeadsBackToTheWebClientItServes)
{
    // Declared before the service so that it is destroyed after it; the directory must exist for
    // as long as the service may read from it.
    test_support::TempDir files;
    refservice::Settings settings;
    settings.web_dir = files.path();
    Service service(settings);
    // 50 is under the minimum deposit, which is a quick way to a refusal page, and that page
    // carries the links back.
    const Reply page = service.get("/api/getway/index.php?amount=50&token=" + service.player("9000000213"));
    const std::size_t web = page.body.find("<a href=\"/play/#funds\">Back to the app</a>");
    const std::size_t desktop = page.body.find("<a href=\"matka://funds\">Back to the desktop app</a>");
    // Both presence checks are needed beside the order check: a missing desktop link gives npos,
    // the largest value, and the comparison below would still pass.
    EXPECT_NE(web, std::string::npos) << page.body;
    EXPECT_NE(desktop, std::string::npos) << page.body;
    EXPECT_LT(web, desktop) << "the phone's way back comes first";
}

// Starts the real program once over plain HTTP and once with --tls, and checks the response
// headers on two payment pages that are refused, since error pages need the same protection as
// good ones.
TEST_P(Money, ThePaymentPageRefusesFramingAndSniffing)
{
    for (bool tls : { false, true }) {
        SCOPED_TRACE(tls ? "https" : "http");
        std::vector<std::string> args = { "--quiet" };
        if (tls)
            args.push_back("--tls");
        test_support::ServiceProcess service(args);
        const auto certificate = service.data_dir() / "tls-certificate.pem";
        for (const char* path : { "/api/getway/index.php?amount=500&token=x", "/api/getway/index.php?payment=00" }) {
            // The lambda is called on the spot, so that one Result can come from either of two
            // client types. Each client lives only inside it, and the result is returned by value.
            httplib::Result reply = [&] {
                if (!tls)
                    return httplib::Client("127.0.0.1", service.port()).Get(path);
                httplib::SSLClient https("127.0.0.1", service.port());
                // The service's own certificate file serves as the trusted authority, so
                // verification can stay switched on for a local service. Without it the handshake
                // would fail.
                https.set_ca_cert_path(certificate.c_str());
                https.enable_server_certificate_verification(true);
                return https.Get(path);
            }();
            ASSERT_TRUE(reply) << path;
            EXPECT_NE(
                reply->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
            EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff");
            EXPECT_EQ(reply->get_header_value("Referrer-Policy"), "no-referrer");
            // Browsers ignore this header over plain HTTP, so it is expected exactly when the
            // service speaks TLS.
            EXPECT_EQ(reply->has_header("Strict-Transport-Security"), tls);
        }
    }
}

// Money leaves the winnings when the request is made, not when it is decided. Approval therefore
// moves no balance, and rejection has to put the amount back.
TEST_P(Money, WithdrawalsComeFromWinningsAndAreRefundedWhenRejected)
{
    Service service;
    const std::string token = service.player("9000000221");
    service.fund(token, 5000);
    const Fields upi = { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } };
    // Neither a UPI id nor any winnings exist yet, and the message names the UPI id, so the payout
    // detail is checked before the balance.
    EXPECT_EQ(service.first("withrequest.php", upi)["message"], "Please add your UPI id first");
    ASSERT_EQ(service.first("changeupid.php",
                  { { "verToken", token }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@okbank" } })["status"],
        1);
    // The deposit wallet holds 5000 at this point, and none of it counts towards a withdrawal.
    EXPECT_EQ(service.first("withrequest.php", upi)["message"],
        "Withdrawals are paid from winnings only. Your winnings are \u20b90");
    service.fund_winnings(token, "9000000221", 800);
    // With 800 won, 499 is affordable, so the minimum is the only reason left to refuse it.
    EXPECT_EQ(service.first(
                  "withrequest.php", { { "verToken", token }, { "WithAMount", "499" }, { "type", "1" } })["message"],
        "Minimum withdrawal is \u20b9500");
    // The UPI id on file does not help here: type 2 pays to a bank account and needs that detail
    // of its own.
    EXPECT_EQ(service.first(
                  "withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "2" } })["message"],
        "Please add your bank account first");
    EXPECT_EQ(
        service.first("withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "3" } })["status"],
        0);

    const Json accepted = service.first("withrequest.php", upi);
    ASSERT_EQ(accepted["status"], 1) << accepted.dump();
    // 800 less 500 is 300, taken while the request is still undecided. The rejection below brings
    // it back to 800, and the second request with its approval ends at 300 again.
    EXPECT_EQ(accepted["winamount"], 300.0);
    const std::int64_t first = last_id(service, "withdrawals");
    refservice::operator_commands::decide_withdrawal(service.context(), first, Verdict::reject);
    EXPECT_EQ(service.wallet(token)["WinAmount"], 800.0);
    ASSERT_EQ(service.first("withrequest.php", upi)["status"], 1);
    refservice::operator_commands::decide_withdrawal(
        service.context(), last_id(service, "withdrawals"), Verdict::approve);
    EXPECT_EQ(service.wallet(token)["WinAmount"], 300.0);
    EXPECT_EQ(service.wallet(token)["wallet"], 5000.0);

    const Json history
        = service.post("withdrawlhis.php", { { "verToken", token }, { "page", "1" } }).json["Depositehistory"];
    // The refused attempts left no rows. The newest comes first, so index 0 is the approved
    // request and index 1 the rejected one.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["passyafall"], refservice::request_paid);
    EXPECT_EQ(history[0]["paidamount"], 500.0);
    EXPECT_EQ(history[0]["Type"], "UPI");
    EXPECT_EQ(history[1]["passyafall"], refservice::request_rejected);
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
}

// A store whose ledger checked wallets against a list gets the same check by comparison, with every row, id and
// balance kept, and still refuses a wallet that is not one of the three.
TEST(MoneyOnSqlite, AnOlderLedgerKeepsItsRowsAndItsWalletCheck)
{
    Service service;
    const std::string token = service.player("9000000231");
    service.fund(token, 700);
    service.fund_winnings(token, "9000000231", 300);
    // Joins the id, account, wallet, amount and kind of each row into one string, so that the
    // whole ledger can be compared before and after with a single equality.
    auto ledger_rows = [&] {
        return service.context().database.read([](refservice::Transaction& tx) {
            std::vector<std::string> rows;
            auto statement = tx.query(
                "SELECT id || ' ' || account_id || ' ' || wallet || ' ' || delta_paise || ' ' || kind FROM ledger");
            while (statement.step())
                rows.push_back(statement.text(0));
            return rows;
        });
    };
    const std::vector<std::string> before = ledger_rows();
    // Comparing two empty lists would pass and prove nothing.
    ASSERT_FALSE(before.empty());
    // Rebuilds the ledger with the list check inside one transaction. SELECT * copies by position,
    // so the columns of the temporary table must stay in the ledger's order, and the old table has
    // to go before the new one can take its name.
    service.context().database.write([](refservice::Transaction& tx) {
        tx.exec("CREATE TABLE listed(id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), "
                "wallet TEXT NOT NULL CHECK(wallet IN ('deposit', 'win', 'unclear')), delta_paise INTEGER NOT NULL, "
                "kind TEXT NOT NULL, ref_id INTEGER NOT NULL, created_at INTEGER NOT NULL)");
        tx.exec("INSERT INTO listed SELECT * FROM ledger");
        tx.exec("DROP TABLE ledger");
        tx.exec("ALTER TABLE listed RENAME TO ledger");
    });

    // Calling create_schema on a store that already has tables is what brings the older ledger up
    // to date.
    refservice::create_schema(service.context().database);
    EXPECT_EQ(ledger_rows(), before);
    service.context().database.read([](refservice::Transaction& tx) {
        auto definition = tx.query("SELECT sql FROM sqlite_schema WHERE name = 'ledger'");
        EXPECT_TRUE(definition.step());
        // SQLite keeps the text of the CREATE TABLE statement, so the list check is gone when "IN
        // (" no longer appears in it.
        EXPECT_EQ(definition.text(0).find("IN ("), std::string::npos) << definition.text(0);
        // One match means that no helper table or index whose name starts with "ledger" was left
        // behind.
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM sqlite_schema WHERE name LIKE 'ledger%'"), 1);
    });
    // The match must be exact: "winnings" merely begins with a valid name, and "Deposit" differs
    // only in case. The account id comes from an existing row, so a broken foreign key cannot be
    // what makes the insert throw.
    for (const char* wallet : { "winnings", "", "Deposit" })
        EXPECT_THROW(service.context().database.write([&](refservice::Transaction& tx) {
            tx.exec("INSERT INTO ledger(account_id, wallet, delta_paise, kind, ref_id, created_at) "
                    "SELECT id, ?, 1, 'test', 0, 0 FROM accounts LIMIT 1",
                wallet);
        }),
            refservice::DatabaseError)
            << wallet;
    service.fund(token, 150);
    // One deposit adds exactly one row, which also shows that the refused inserts above left
    // nothing in the ledger.
    EXPECT_EQ(ledger_rows().size(), before.size() + 1);
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
}

TEST_P(Money, PayoutDetailsAreCheckedAndShownInTheProfile)
{
    Service service;
    const std::string token = service.player("9000000231");
    // Each row spoils one field: 8 digits where at least 9 are needed, a 1 instead of the 0 in
    // fifth place of the IFSC code, a holder of two letters, and two malformed UPI ids.
    const struct {
        const char* endpoint;
        Fields fields;
        const char* message;
    } refusals[] = {
        { "changebank.php",
            { { "AccountNumber", "12345678" }, { "IFSCCode", "SBIN0001234" }, { "BankHolder", "Asha" },
                { "BankName", "SBI" } },
            "Account number must be 9 to 18 digits" },
        { "changebank.php",
            { { "AccountNumber", "123456789" }, { "IFSCCode", "SBIN1001234" }, { "BankHolder", "Asha" },
                { "BankName", "SBI" } },
            "Enter a valid IFSC code" },
        { "changebank.php",
            { { "AccountNumber", "123456789" }, { "IFSCCode", "SBIN0001234" }, { "BankHolder", "As" },
                { "BankName", "SBI" } },
            "Enter the account holder's name" },
        { "changeupid.php", { { "Upiholeder", "Asha Rao" }, { "UPiId", "" } }, "Enter a valid UPI id" },
        { "changeupid.php", { { "Upiholeder", "Asha Rao" }, { "UPiId", "asha' OR 1=1 --" } }, "Enter a valid UPI id" },
    };
    for (const auto& c : refusals) {
        Fields fields = { { "verToken", token } };
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(service.first(c.endpoint, fields)["message"], c.message);
    }
    service.first("changebank.php",
        { { "verToken", token }, { "AccountNumber", "123456789012" }, { "IFSCCode", "SBIN0001234" },
            { "BankHolder", "Asha Rao" }, { "BankName", "SBI" } });
    // The profile returns the same values under other keys: AccountNumber comes back as account
    // and BankHolder as holderbank. A rename on either side has to keep this pairing.
    const Json profile = service.first("validatetoken.php", { { "token", token } });
    EXPECT_EQ(profile["account"], "123456789012");
    EXPECT_EQ(profile["ifsccode"], "SBIN0001234");
    EXPECT_EQ(profile["holderbank"], "Asha Rao");
    EXPECT_EQ(profile["bankname"], "SBI");
}

TEST_P(Money, UnclearEntriesAreListedPerMarketAndMovedToTheWinnings)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    service.add_market("Milan", "13:00", "14:00");
    const std::string token = service.player("9000000241");
    // Credits 120 to market 1, Kalyan, the first one added. Market 2 exists but has no entry, so
    // the request for it shows that the list is filtered by market.
    refservice::operator_commands::credit_unclear(service.context(), "9000000241", 1, "120", 1, 5, "close");
    EXPECT_EQ(service.first("UnclearHistroy.php", { { "verToken", token }, { "market", "2" } })["message"],
        "No unclear entries for this market");
    const Json entry = service.first("UnclearHistroy.php", { { "verToken", token }, { "market", "1" } });
    EXPECT_EQ(entry["amount"], 120.0);
    EXPECT_EQ(entry["panna"], 1);
    // The side was given as the word "close" and is reported as the number 2.
    EXPECT_EQ(entry["opneclose"], 2);
    EXPECT_EQ(entry["number"], 5);

    // With 120 in the wallet, 49 is under the minimum, 50.5 is above it but not whole, and 121 is
    // one rupee too much.
    const struct {
        std::string amount;
        std::string message;
    } refusals[] = { { "49", "you can transfer minimum \u20b950" }, { "50.5", "Enter a whole amount" },
        { "121", "your wallet not enough" } };
    for (const auto& c : refusals)
        EXPECT_EQ(service.first("transferequest.php", { { "verToken", token }, { "amount", c.amount } })["message"],
            c.message);
    const Json moved = service.first("transferequest.php", { { "verToken", token }, { "amount", "100" } });
    EXPECT_EQ(moved["status"], 1);
    // 120 less 100 leaves 20, so the refused transfers moved nothing, and the same 100 arrives in
    // the winnings.
    EXPECT_EQ(moved["UnclearWallet"], 20.0);
    EXPECT_EQ(moved["winamoiunt"], 100.0);
}

TEST_P(Money, UpiRecordsComeWithTheirQrPictures)
{
    Service service;
    refservice::operator_commands::add_upi(service.context(), "pay.matka@upi", "Matka Pay");
    const Json record = service.post("GetUpi.php", {}).json[0];
    EXPECT_EQ(record["name"], "pay.matka@upi");
    // The record's image is a path without a leading slash, so one is added to make the request
    // path.
    const Reply picture = service.get("/" + record["image"].get<std::string>());
    ASSERT_EQ(picture.status, 200);
    // A PNG file starts with one non-text byte followed by the letters PNG, which is why the
    // comparison starts at index 1.
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    EXPECT_EQ(service.get("/upi/99.png").status, 404);
}

} // namespace
} // namespace refservice_test
