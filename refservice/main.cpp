// matka-service: serves the API (the default), or runs one operator command on the same data directory.
#include "refservice/Database.h"
#include "refservice/Demo.h"
#include "refservice/Form.h"
#include "refservice/LocalTime.h"
#include "refservice/Log.h"
#include "refservice/Operator.h"
#include "refservice/Schema.h"
#include "refservice/Secrets.h"
#include "refservice/Server.h"
#include "refservice/Settings.h"
#include "refservice/Tls.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace refservice;

// Turns the command line into settings, opens the store, and then runs one operator command or
// serves until a stop signal. Commands and serving share one path through main: parse, check the
// values, open the store, build a Context on it, and dispatch. Usage errors leave before the store
// is touched. In serve the order is stricter: the certificate and demo data are ready before the
// server binds, and the stop signals are blocked before the server and the stopper thread exist.
std::filesystem::path default_data_dir()
{
    // A variable that is set but empty counts as unset, here and for HOME below; otherwise the
    // path would lose its base.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "matka-service";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/matka-service";
    // With neither variable the store goes below the working directory, so starting from another
    // directory finds another store.
    return "matka-service-data";
}

// rfind from position 0 can match only at the start, so this is a prefix test. It is
// case-sensitive, and any other text is taken as a file path by open_store.
bool is_postgres_uri(const std::string& store)
{
    return store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0;
}

// The store is private to the operator: the directory 0700, the database files 0600. A new store is made only
// where no file exists: an empty or damaged file, or another program's database, is refused with its name, since
// starting over on it would answer as if every account were gone. A PostgreSQL store is named by its URI, which
// may hold a password, so its errors never repeat it.
std::unique_ptr<Database> open_store(const std::filesystem::path& dir, const std::string& store, int connections)
{
    std::filesystem::create_directories(dir);
    // Set on every start, not only when the directory is new, so one that was already there with
    // wider permissions is narrowed too.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    // Holds for the whole process from here on, so it must come before the database is opened. A
    // file that would be made with mode 0666 gets 0600, including those SQLite makes beside the
    // database.
    umask(0077);
    if (is_postgres_uri(store)) {
        try {
            auto database = std::make_unique<Database>(PostgresStore { store, connections });
            // Runs on every start, as it does for SQLite below, so it has to accept a store whose
            // tables already exist.
            create_schema(*database);
            return database;
        } catch (const DatabaseError& failure) {
            throw std::runtime_error(std::string("the PostgreSQL store cannot be used: ") + failure.what());
        }
    }
    // A path given with --store replaces only the database file. The data directory is still made,
    // because the TLS certificate is kept there.
    const std::filesystem::path file = store.empty() ? dir / "service.db" : std::filesystem::path(store);
    std::error_code missing;
    // file_size has to run first, since it sets `missing`. For a file that does not exist it
    // reports an error instead of 0, so only an existing file of zero bytes is refused here.
    if (std::filesystem::file_size(file, missing) == 0 && !missing)
        throw std::runtime_error("the store " + file.string() + " is empty; move it away to start a new store");
    try {
        // A file there must be a store already: the schema made in another program's database would answer as a
        // store with no accounts, and change that program's file.
        if (!missing) {
            // The probe and its statement live only in this block, so they are closed before
            // Database opens the same file.
            Connection probe(file, Connection::Access::read_write);
            Statement tables
                = probe.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'accounts'");
            if (!tables.step() || tables.integer(0) == 0)
                throw std::runtime_error("the store " + file.string()
                    + " is not a store of matka-service; move it away to start a new store");
        }
        auto database = std::make_unique<Database>(file);
        create_schema(*database);
        return database;
    } catch (const DatabaseError& failure) {
        throw std::runtime_error("the store " + file.string() + " cannot be used: " + failure.what());
    }
}

// Splits at the last colon, so that an IPv6 host keeps its own: "[::1]:8088" gives host ::1 and
// port 8088. Both outputs may have been written even when the result is false, so they count only
// on true.
bool split_listen(const std::string& listen, std::string& host, int& port)
{
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    // The size test leaves a bare "[]" as it is instead of making an empty host of it.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // stoi throws when there are no digits or the number does not fit an int; both become a plain
    // false.
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

// The most a minimum amount may be, far above any real one, so that its paise stay exact in the store's integers.
constexpr double largest_minimum_rupees = 1e9;

// A minimum amount the store can hold: a number (not NaN or infinite) from 0 to the largest.
bool usable_minimum(double rupees)
{
    // NaN fails both comparisons and infinity fails the second, so neither needs a test of its
    // own. The largest value, 1e9 rupees, is 1e11 paise, which a double and a 64-bit integer both
    // hold exactly.
    return rupees >= 0 && rupees <= largest_minimum_rupees;
}

// Judges the text of the host without resolving it. serve uses the answer only to decide on a
// warning; it listens either way.
bool loopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

int serve(Context& context, const std::string& host, int port, bool tls, bool demo, const DemoSettings& demo_settings)
{
    if (!loopback(host))
        log::warning("listening on " + host + ", which is not a loopback address");

    // Stays empty without --tls. The server is given it in both cases, and the output below prints
    // the certificate's path only when there is one.
    std::optional<CertificateFiles> certificate;
    if (tls)
        certificate = ensure_certificate(context.settings.data_dir);
    // Seeded before the server binds, so that the first request already finds the demo data. The
    // text is held back to be printed after the address lines.
    const std::string seeded = demo ? seed_demo(context, demo_settings) : std::string();

    // Stop signals are taken by one thread, so that the server stops cleanly and finishes its transactions.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that starts them, so this must come before the server
    // and the stopper. Left unblocked in any thread, a stop signal could end the process there
    // instead of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; with the
    // signal ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    Server server(context, certificate);
    // With port 0 the system picks the port, so the lines below print the bound one and not the
    // one asked for.
    const int bound = server.bind(host, port);
    // An IPv6 host is bracketed, as an address must hold it, so that the printed API address can be used as it is.
    const std::string address
        = (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" + std::to_string(bound);
    std::cout << "listening " << address << "\n";
    std::cout << "api " << (tls ? "https" : "http") << "://" << address << "/api/\n";
    if (certificate)
        std::cout << "tls certificate " << certificate->certificate.string() << "\n";
    std::cout << seeded;
    if (demo)
        std::cout << "demo: every OTP is " << context.settings.fixed_otp << "\n";
    // run() blocks, and output to a pipe or file is buffered. Without the flush, a program waiting
    // to read the address would not see it while the server runs.
    std::cout.flush();

    // Uses `signals` and `server` by reference, so it has to be joined before serve returns.
    // sigwait takes either signal, and server.stop() then lets run() return.
    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    server.run();
    // run() also ends when listening fails; wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // Destroying a std::thread that was not joined would terminate the process.
    stopper.join();
    return 0;
}

} // namespace

// Exits 0 when the work is done, 1 on a refusal, a failure or an audit that finds a mismatch, and
// 2 on a usage error.
int main(int argc, char** argv)
{
    CLI::App app { "matka-service: the local reference service of the matka client" };
    app.set_version_flag("--version", std::string("matka-service ") + service_version);
    Settings settings;
    DemoSettings demo_settings;
    std::string data_dir = default_data_dir().string();
    std::string listen = "127.0.0.1:8088";
    bool tls = false;
    bool demo = false;
    bool quiet = false;
    std::string demo_otp = "1234";
    double min_deposit = 100;
    double min_withdrawal = 500;
    bool no_sandbox = false;

    app.add_option("--data-dir", data_dir, "where the store (and the TLS certificate) live");
    std::string store;
    app.add_option("--store", store,
        "the store: a SQLite file (DATA-DIR/service.db when left out) or postgresql://USER@HOST:PORT/DATABASE");
    // Used only for a PostgreSQL store; open_store ignores it for a SQLite file.
    int store_connections = default_store_connections;
    app.add_option("--store-connections", store_connections,
           "the most connections to a PostgreSQL store this instance holds at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 10000));
    app.add_option("--listen", listen, "HOST:PORT to serve on; port 0 picks a free one")->capture_default_str();
    app.add_flag("--tls", tls, "serve HTTPS with a self-signed certificate kept in the data directory");
    app.add_flag("--demo", demo, "seed the demo account and markets, and use one fixed OTP");
    app.add_option("--demo-mobile", demo_settings.mobile, "mobile number of the demo account")->capture_default_str();
    app.add_option("--demo-password", demo_settings.password, "password of the demo account")->capture_default_str();
    app.add_option("--demo-otp", demo_otp, "the OTP every request gets with --demo")->capture_default_str();
    app.add_option("--min-deposit", min_deposit, "smallest deposit, rupees")->capture_default_str();
    app.add_option("--min-withdrawal", min_withdrawal, "smallest withdrawal, whole rupees")->capture_default_str();
    app.add_option("--whatsapp", settings.whatsapp, "operator's WhatsApp number")->capture_default_str();
    app.add_option("--admin-mobile", settings.admin_mobile, "operator's phone number")->capture_default_str();
    app.add_option("--telegram", settings.telegram, "operator's Telegram name")->capture_default_str();
    std::string withdrawal_hours = "10:00-22:00";
    app.add_option("--withdrawal-hours", withdrawal_hours, "when withdrawals are taken, HH:MM-HH:MM (24-hour)")
        ->capture_default_str();
    // Optional, so that a text left out can be told from one given as empty: only the former is
    // replaced by a text built from the hours.
    std::optional<std::string> withdrawal_rules;
    app.add_option("--withdrawal-rules", withdrawal_rules, "withdrawal times shown to players (from the hours)");
    app.add_option("--wrong-passwords-per-address", settings.wrong_passwords_per_address,
           "wrong passwords from one client address within 15 minutes before its sign-ins are refused")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option(
           "--guests-per-address", settings.guests_per_address, "guest accounts one client address may make in an hour")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_flag("--no-sandbox-payments", no_sandbox, "turn the sandbox payment page off");
    app.add_option("--app-link", settings.app_link, "where the payment page's link back to the app leads")
        ->capture_default_str();
    app.add_option("--web-dir", settings.web_dir, "the web client's built files (build-web/play), served at /play/");
    app.add_flag("--quiet", quiet, "no log lines");

    // The options write straight into these variables, so they must outlive app.parse.
    // declare-result and credit-unclear share `market` and `draw`, which works because at most one
    // subcommand is accepted.
    std::int64_t market = 0;
    std::string draw;
    int pana = 0;
    std::string date;
    auto* markets = app.add_subcommand("markets", "list the markets with their times and latest results");
    std::string name, open, close;
    auto* add_market = app.add_subcommand("add-market", "add a market");
    add_market->add_option("--name", name)->required();
    add_market->add_option("--open", open, "end of the open draw, HH:MM")->required();
    add_market->add_option("--close", close, "end of the close draw, HH:MM")->required();
    auto* declare = app.add_subcommand("declare-result", "declare a draw's pana and settle its bets");
    declare->add_option("--market", market)->required();
    declare->add_option("--draw", draw, "open or close")->required();
    declare->add_option("--pana", pana, "the pana, for example 123")->required();
    declare->add_option("--date", date, "YYYY-MM-DD; today when left out");
    auto* pending = app.add_subcommand("pending", "list deposits and withdrawals waiting for a decision");
    std::int64_t request = 0;
    auto* approve_deposit = app.add_subcommand("approve-deposit", "credit a pending deposit");
    auto* reject_deposit = app.add_subcommand("reject-deposit", "reject a pending deposit");
    auto* approve_withdrawal = app.add_subcommand("approve-withdrawal", "mark a pending withdrawal paid");
    auto* reject_withdrawal = app.add_subcommand("reject-withdrawal", "reject a withdrawal and refund it");
    // The four decisions take the same positional number into `request`; which command was given
    // decides later what is done with it.
    for (auto* command : { approve_deposit, reject_deposit, approve_withdrawal, reject_withdrawal })
        command->add_option("id", request, "the request's number, as pending lists it")->required();
    std::string mobile, amount;
    int kind = 0;
    std::int64_t number = 0;
    auto* credit = app.add_subcommand("credit-unclear", "credit a player's unclear wallet for one market");
    credit->add_option("--mobile", mobile)->required();
    credit->add_option("--market", market)->required();
    credit->add_option("--amount", amount, "rupees")->required();
    credit->add_option("--kind", kind, "1 to 10, as the unclear history names them")->required();
    credit->add_option("--number", number, "the number the entry came from")->required();
    credit->add_option("--draw", draw, "open or close")->required();
    std::string upi_id, payee;
    auto* add_upi = app.add_subcommand("add-upi", "add a UPI record for deposits");
    add_upi->add_option("--id", upi_id)->required();
    add_upi->add_option("--payee", payee)->required();
    auto* audit = app.add_subcommand("audit", "check that the ledger sums to every balance");
    // No subcommand means serve. More than one is a usage error, so at most one branch of the
    // chain below can match.
    app.require_subcommand(0, 1);

    // A usage error exits 2 with the usage, as the client does.
    const auto usage_error = [&](const std::string& message) {
        std::cerr << "matka-service: " << message << "\n" << app.help();
        return 2;
    };
    // Help and version requests are ParseErrors too in CLI11, so their handlers must come first.
    // Otherwise --help would be reported as a usage error and exit 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    }

    std::string host;
    int port = 0;
    // This and the checks after it run for operator commands as well, so a malformed --listen
    // stops even audit before the store is opened.
    if (!split_listen(listen, host, port))
        return usage_error("--listen takes HOST:PORT, for example 127.0.0.1:8088");
    if (!parse_hours(withdrawal_hours, settings.withdrawal_open_minute, settings.withdrawal_close_minute))
        return usage_error("--withdrawal-hours takes HH:MM-HH:MM, opening before closing, for example 10:00-22:00");
    if (!usable_minimum(min_deposit))
        return usage_error("--min-deposit takes rupees from 0 to 1000000000");
    if (!usable_minimum(min_withdrawal))
        return usage_error("--min-withdrawal takes rupees from 0 to 1000000000");
    // Has to follow parse_hours, which fills in the two minutes this text is built from.
    settings.withdrawal_rules = withdrawal_rules.value_or(
        hours_text(settings.withdrawal_open_minute, settings.withdrawal_close_minute) + ", every day");
    settings.data_dir = data_dir;
    // Adding 0.5 before the cut rounds to the nearest paisa: 19.99 * 100 comes out just under 1999
    // as a double, and a plain cast would give 1998.
    settings.min_deposit_paise = static_cast<std::int64_t>(min_deposit * 100 + 0.5);
    // The cast comes before the multiplication, so a fraction of a rupee is dropped: 500.75 gives
    // 50000 paise.
    settings.min_withdrawal_paise = static_cast<std::int64_t>(min_withdrawal) * 100;
    settings.sandbox_payments = !no_sandbox;
    // Without --demo the fixed OTP keeps its default, so --demo-otp alone has no effect.
    if (demo)
        settings.fixed_otp = demo_otp;
    log::set_quiet(quiet);

    try {
        secrets::initialise();
        auto database = open_store(settings.data_dir, store, store_connections);
        // The Context is built on *database, so the owning pointer stays in this scope until the
        // command or serve has returned.
        Context context { *database, settings, system_clock() };
        namespace commands = operator_commands;
        // A subcommand tests true when it was given on the command line.
        if (*markets)
            std::cout << commands::markets(context);
        else if (*add_market)
            std::cout << commands::add_market(context, name, open, close);
        else if (*declare)
            std::cout << commands::declare_result(context, market, draw, pana, date);
        else if (*pending)
            std::cout << commands::pending(context);
        else if (*approve_deposit || *reject_deposit)
            std::cout << commands::decide_deposit(
                context, request, *approve_deposit ? commands::Verdict::approve : commands::Verdict::reject);
        else if (*approve_withdrawal || *reject_withdrawal)
            std::cout << commands::decide_withdrawal(
                context, request, *approve_withdrawal ? commands::Verdict::approve : commands::Verdict::reject);
        else if (*credit)
            std::cout << commands::credit_unclear(context, mobile, market, amount, kind, number, draw);
        else if (*add_upi)
            std::cout << commands::add_upi(context, upi_id, payee);
        else if (*audit) {
            // The report is printed whatever the outcome; the exit code lets a script tell a
            // mismatch from a match.
            const auto outcome = commands::audit(context);
            std::cout << outcome.text;
            return outcome.consistent ? 0 : 1;
        } else
            return serve(context, host, port, tls, demo, demo_settings);
    } catch (const Refusal& refusal) {
        // Handled apart from other failures so that the operator can tell a request turned down by
        // a rule from something that broke.
        std::cerr << "refused: " << refusal.what() << "\n";
        return 1;
    } catch (const std::exception& failure) {
        std::cerr << "error: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
