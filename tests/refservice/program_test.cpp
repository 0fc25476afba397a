// The matka-service program itself: its first line, the demo, HTTPS with its own certificate, and the operator
// command line.
#include "tests/refservice/ServiceFixture.h"
#include "tests/support/Processes.h"

#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>

namespace refservice_test {
namespace {

using ProgramOnBothStores = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, ProgramOnBothStores, both_stores, store_name);

// Sends the fields as a form body to /api/<endpoint> and parses the reply with exceptions turned
// off. No connection gives a null Json and a body that is not JSON gives a discarded one, so in
// either case a caller's status check cannot pass.
Json post_to(int port, const std::string& endpoint, const Fields& fields)
{
    httplib::Client http("127.0.0.1", port);
    auto reply = http.Post(("/api/" + endpoint).c_str(), encode(fields), "application/x-www-form-urlencoded");
    return reply ? Json::parse(reply->body, nullptr, false) : Json();
}

TEST_P(ProgramOnBothStores, DemoPrintsItsPortFirstAndCredentialsThatSignIn)
{
    test_support::TempDir data;
    test_support::ServiceProcess service(
        data.path(), on_store({ "--quiet", "--demo", "--demo-password", "demo4321", "--demo-otp", "2468" }));
    const auto lines = service.output();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("listening 127.0.0.1:", 0), 0u) << lines[0];
    auto printed = [&](const std::string& text) {
        return std::any_of(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(printed("sign in with mobile 9876543210 and password demo4321"));
    EXPECT_TRUE(printed("every OTP is 2468"));

    const Json profile
        = post_to(service.port(), "loginpass.php", { { "tokenver", "9876543210" }, { "password", "demo4321" } });
    ASSERT_EQ(profile[0]["status"], 1) << profile.dump();
    EXPECT_GT(profile[0]["wallet"].get<double>(), 0);
    EXPECT_GT(profile[0]["UnclearWallet"].get<double>(), 0);
    const Json sent = post_to(service.port(), "register.php",
        { { "usermobile", "9000000701" }, { "promocode", "" }, { "password", "secret1" } });
    EXPECT_EQ(post_to(service.port(), "registerotp.php",
                  { { "otpver", "2468" }, { "tokenver", sent[0]["TokenOpt"] } })[0]["status"],
        1);

    // One market with both draws to come, one with only the close draw left, one closed, by the local time now.
    const Json markets = post_to(service.port(), "market.php", {});
    ASSERT_EQ(markets.size(), 3u);
    const std::string token = profile[0]["vertoken"];
    const std::string bet = bets_json({ { 10, 3 } });
    auto place = [&](int market, int draw) {
        return post_to(service.port(), "betplace.php",
            { { "verToken", token }, { "SelectBtn", bet }, { "market", std::to_string(market) }, { "amount", "10" },
                { "panna", "1" }, { "opneclose", std::to_string(draw) } })[0]["status"];
    };
    const int minute = refservice::local_moment(std::time(nullptr)).minute_of_day;
    if (minute > 60 && minute < 22 * 60) { // away from midnight, where the demo times are squeezed into the day
        EXPECT_EQ(place(1, 1), 1);
        EXPECT_EQ(place(2, 1), 0);
        EXPECT_EQ(place(2, 2), 1);
        EXPECT_EQ(place(3, 2), 0);
    }
    EXPECT_EQ(service.stop(), 0);

    // A second start keeps the account and its history, and the printed password still works.
    test_support::ServiceProcess again(data.path(), on_store({ "--quiet", "--demo", "--demo-password", "other99" }));
    EXPECT_EQ(post_to(again.port(), "loginpass.php",
                  { { "tokenver", "9876543210" }, { "password", "other99" } })[0]["status"],
        1);
    EXPECT_EQ(
        post_to(again.port(), "mybirds.php", { { "verToken", token }, { "page", "1" } })["MarketdataHistroy"].size(),
        10u);
}

// Each pass of the loop starts a new process on the same directory, and the previous one is
// destroyed at the end of its pass. The first pass records the certificate text and the second
// compares against it.
TEST(Program, TlsServesWithACertificateKeptInTheDataDirectory)
{
    test_support::TempDir data;
    std::string first_certificate;
    for (int start = 0; start < 2; ++start) {
        test_support::ServiceProcess service(data.path(), { "--quiet", "--tls" });
        const auto certificate = data.path() / "tls-certificate.pem";
        std::stringstream text;
        // Copies the whole file through its buffer, line ends included, so the comparison covers
        // every byte.
        text << std::ifstream(certificate).rdbuf();
        if (start == 0)
            first_certificate = text.str();
        else
            EXPECT_EQ(text.str(), first_certificate) << "the certificate is made once";
        struct stat key { };
        ASSERT_EQ(stat((data.path() / "tls-key.pem").c_str(), &key), 0);
        // The mask drops the file type bits and keeps the permissions. 0600 lets only the owner
        // read and write the private key.
        EXPECT_EQ(key.st_mode & 0777, 0600u);

        httplib::SSLClient https("127.0.0.1", service.port());
        // The service's own certificate is loaded as the trusted authority, so the handshake
        // succeeds only if the running server presents a certificate that this file vouches for.
        https.set_ca_cert_path(certificate.c_str());
        https.enable_server_certificate_verification(true);
        auto reply = https.Post("/api/market.php", "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply) << httplib::to_string(reply.error());
        EXPECT_EQ(reply->status, 200);

        // The same request without that file must fail. This shows that the success above came
        // from the loaded certificate and not from verification being off.
        httplib::SSLClient untrusting("127.0.0.1", service.port());
        untrusting.enable_server_certificate_verification(true);
        EXPECT_FALSE(untrusting.Post("/api/market.php", "", "application/x-www-form-urlencoded"));
    }
}

TEST_P(ProgramOnBothStores, OperatorCommandsPrintWhatTheyDid)
{
    test_support::TempDir data;
    const std::string dir = data.path().string();
    std::string out;
    const auto run = [&](const std::vector<std::string>& args, std::string& printed) {
        return test_support::run_service_program(on_store(args), printed);
    };
    ASSERT_EQ(
        run({ "--data-dir", dir, "add-market", "--name", "Kalyan", "--open", "23:58", "--close", "23:59" }, out), 0);
    EXPECT_EQ(out, "added market 1 Kalyan, open draw until 11:58 PM, close draw until 11:59 PM\n");
    EXPECT_EQ(
        run({ "--data-dir", dir, "add-market", "--name", "Late", "--open", "18:00", "--close", "09:00" }, out), 1);
    ASSERT_EQ(run({ "--data-dir", dir, "add-upi", "--id", "pay@upi", "--payee", "Matka" }, out), 0);
    EXPECT_EQ(out, "added UPI record 1 pay@upi\n");

    std::string token;
    {
        test_support::ServiceProcess service(data.path(), on_store({ "--quiet" }));
        token = post_to(service.port(), "registerpass.php",
            { { "mobile", "9000000801" }, { "password", "secret1" }, { "promocode", "" } })[0]["vertoken"];
        post_to(service.port(), "depostierequest.php",
            { { "verToken", token }, { "amount", "700" }, { "Trastiposn", "UTR700700700" } });
        post_to(service.port(), "changeupid.php",
            { { "verToken", token }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@ok" } });
    }
    ASSERT_EQ(run({ "--data-dir", dir, "pending" }, out), 0);
    EXPECT_NE(out.find("deposit 1  9000000801  Rs 700.00  UPI UTR700700700"), std::string::npos) << out;
    ASSERT_EQ(run({ "--data-dir", dir, "approve-deposit", "1" }, out), 0);
    EXPECT_EQ(out, "approved deposit 1 of Rs 700.00 for account 1, credited to the deposit wallet\n");
    EXPECT_EQ(run({ "--data-dir", dir, "approve-deposit", "1" }, out), 1);
    ASSERT_EQ(run({ "--data-dir", dir, "credit-unclear", "--mobile", "9000000801", "--market", "1", "--amount", "600",
                      "--kind", "2", "--number", "68", "--draw", "open" },
                  out),
        0);
    EXPECT_EQ(out, "unclear entry 1: Rs 600.00 for 9000000801 in Kalyan\n");
    {
        test_support::ServiceProcess service(data.path(), on_store({ "--quiet", "--withdrawal-hours", "00:00-24:00" }));
        EXPECT_EQ(
            post_to(service.port(), "transferequest.php", { { "verToken", token }, { "amount", "600" } })[0]["status"],
            1);
        EXPECT_EQ(post_to(service.port(), "withrequest.php",
                      { { "verToken", token }, { "WithAMount", "550" }, { "type", "1" } })[0]["status"],
            1);
    }
    ASSERT_EQ(run({ "--data-dir", dir, "reject-withdrawal", "1" }, out), 0);
    EXPECT_EQ(out, "rejected withdrawal 1 of Rs 550.00 for account 1, refunded to the winnings wallet\n");
    ASSERT_EQ(run({ "--data-dir", dir, "declare-result", "--market", "1", "--draw", "open", "--pana", "123" }, out), 0);
    EXPECT_NE(out.find("Kalyan open result 123 (ank 6) for "), std::string::npos) << out;
    ASSERT_EQ(run({ "--data-dir", dir, "markets" }, out), 0);
    EXPECT_EQ(out, "1  Kalyan  11:58 PM - 11:59 PM  123-6*-***\n");
    ASSERT_EQ(run({ "--data-dir", dir, "audit" }, out), 0);
    EXPECT_EQ(out, "ledger consistent: 1 accounts, 6 ledger rows\n");
}

// The API address printed at start is one a client can use as it is, an IPv6 one too.
TEST(Program, PrintsAnApiAddressThatAnswers)
{
    for (const char* listen : { "127.0.0.1:0", "[::1]:0" }) {
        test_support::ServiceProcess service({ "--quiet", "--listen", listen });
        std::string api;
        for (const std::string& line : service.output())
            if (line.rfind("api ", 0) == 0)
                api = line.substr(4);
        ASSERT_EQ(api.substr(api.size() - 5), "/api/") << listen << ": " << api;
        httplib::Client http(api.substr(0, api.size() - 5));
        const auto reply = http.Get("/health");
        ASSERT_TRUE(reply) << listen << ": " << api;
        EXPECT_EQ(reply->status, 200) << listen << ": " << api;
    }
}

TEST(Program, TellsItsVersionAndHealth)
{
    std::string out;
    ASSERT_EQ(test_support::run_service_program({ "--version" }, out), 0);
    EXPECT_EQ(out.rfind("matka-service ", 0), 0u) << out;
    test_support::ServiceProcess service({ "--quiet" });
    httplib::Client http("127.0.0.1", service.port());
    auto reply = http.Get("/health");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    const Json health = Json::parse(reply->body, nullptr, false);
    EXPECT_EQ(health["status"], "ok") << reply->body;
    // Rebuilds the whole version output from the health reply, so both must report the same
    // version. A reply without a version falls back to an empty string and fails the comparison.
    EXPECT_EQ("matka-service " + health.value("version", "") + "\n", out);
}

TEST(Program, UsageErrorsExitTwoWithTheUsage)
{
    // Each wrong value is named with what the flag takes; an amount that is no number must not reach the store's
    // paise as a garbage figure.
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        { "--bogus", "--bogus" },
        { "--listen 8088", "--listen takes HOST:PORT" },
        { "--withdrawal-hours 22:00-10:00", "opening before closing" },
        { "--guests-per-address 0", "not in range 1 to 1000000" },
        { "--wrong-passwords-per-address -3", "not in range 1 to 1000000" },
        { "--store-connections 0", "not in range 1 to 10000" },
        { "--min-deposit nan", "--min-deposit takes rupees from 0 to 1000000000" },
        { "--min-deposit -5", "--min-deposit takes rupees from 0 to 1000000000" },
        { "--min-withdrawal inf", "--min-withdrawal takes rupees from 0 to 1000000000" },
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(run_program(c.arguments, printed), 2) << c.arguments << "\n" << printed;
        EXPECT_NE(printed.find("Usage:"), std::string::npos) << c.arguments << "\n" << printed;
        EXPECT_NE(printed.find(c.says), std::string::npos) << c.arguments << "\n" << printed;
    }
}

// The bytes of a database of another program: one table of its own, none of the store's.
std::string foreign_database()
{
    test_support::TempDir made;
    const auto file = made.path() / "other.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT, value TEXT); INSERT INTO prefs VALUES('Token', 'x')", nullptr,
        nullptr, nullptr);
    sqlite3_close(db);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new store is made only where no file is: an empty or damaged file, or another program's database, stops the
// start, named with what is wrong, and is left as it was.
TEST(Program, RefusesToStartOnAnEmptyOrDamagedStore)
{
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {
        { "", " is empty" },
        { std::string(8192, 'x'), " cannot be used: " },
        { foreign_database(), " is not a store of matka-service" },
    };
    for (const auto& c : cases) {
        test_support::TempDir data;
        const auto store = data.path() / "service.db";
        std::ofstream(store, std::ios::binary) << c.content;
        // The operator's commands open the store as serving does, and end by themselves whatever the store is.
        for (const char* command : { "audit", "markets" }) {
            std::string printed;
            EXPECT_EQ(run_program("--data-dir " + data.path().string() + " " + command, printed), 1) << printed;
            EXPECT_NE(printed.find("error: the store " + store.string() + c.reason), std::string::npos) << printed;
        }
        std::ifstream in(store, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content) << c.reason;
    }
}

// --store names a SQLite file anywhere; the data directory then holds no store of its own.
TEST(Program, KeepsASqliteStoreWhereStoreNamesIt)
{
    test_support::TempDir data;
    test_support::TempDir elsewhere;
    const std::string file = (elsewhere.path() / "matka.db").string();
    const std::string dir = data.path().string();
    std::string out;
    ASSERT_EQ(test_support::run_service_program({ "--data-dir", dir, "--store", file, "add-market", "--name", "Kalyan",
                                                    "--open", "10:00", "--close", "11:00" },
                  out),
        0)
        << out;
    ASSERT_EQ(test_support::run_service_program({ "--data-dir", dir, "--store", file, "markets" }, out), 0);
    EXPECT_EQ(out.rfind("1  Kalyan  10:00 AM - 11:00 AM", 0), 0u) << out;
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "service.db"));
}

// A PostgreSQL store that cannot be reached stops the start with the reason, and the password its URI carries is
// never printed.
TEST(Program, RefusesToStartOnAnUnreachablePostgresqlStoreWithoutShowingItsPassword)
{
    test_support::TempDir data;
    std::string printed;
    EXPECT_EQ(run_program("--data-dir " + data.path().string()
                      + " --store postgresql://matka:hunter2secret@127.0.0.1:1/matka audit",
                  printed),
        1);
    EXPECT_NE(printed.find("error: the PostgreSQL store cannot be used: cannot connect: "), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("hunter2secret"), std::string::npos) << printed;
}

// Hours that end at the day's end say midnight: "12:00 AM" as an end could be read as the day's first minute.
TEST(Program, StatesTheWithdrawalHoursItTakes)
{
    const struct {
        const char* hours;
        const char* rules;
    } cases[] = {
        { "09:30-17:00", "09:30 AM to 05:00 PM, every day" },
        { "10:00-24:00", "10:00 AM to midnight, every day" },
        { "00:00-24:00", "at any time, every day" },
    };
    for (const auto& c : cases) {
        test_support::ServiceProcess service({ "--quiet", "--withdrawal-hours", c.hours });
        const Json profile = post_to(service.port(), "registerpass.php",
            { { "mobile", "9000000821" }, { "password", "secret1" }, { "promocode", "" } });
        EXPECT_EQ(profile[0]["withdrawal_rules"], c.rules) << profile.dump();
    }
}

// One line per request with its method, path, status and time, and never a form value or a query.
TEST(Program, AccessLogNamesEachRequestButNoValueItCarried)
{
    // The service runs inside the test process here, because the capture below sees only this
    // process's stderr. The player is registered before the capture starts, which keeps that
    // request out of the checked log.
    Service service;
    const std::string token = service.player("9000000811");
    refservice::log::set_quiet(false);
    testing::internal::CaptureStderr();
    service.post("livewalletdata.php", { { "verToken", token } });
    // The token travels as a form field, in the query of a known path and in the query of an
    // unknown one.
    service.get("/api/getway/index.php?amount=500&token=" + token);
    service.get("/nosuch?verToken=" + token);
    // The line is written once the reply has gone out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string log = testing::internal::GetCapturedStderr();
    refservice::log::set_quiet(true);
    // Each expected text has the status directly after the path, so a query left in the line would
    // break the match.
    for (const char* line : { "[info] POST /api/livewalletdata.php 200 ", "[info] GET /api/getway/index.php 303 ",
             "[info] GET /nosuch 404 " })
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    EXPECT_NE(log.find(" ms\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(token), std::string::npos) << log;
    EXPECT_EQ(log.find("amount=500"), std::string::npos) << log;
}

} // namespace
} // namespace refservice_test
