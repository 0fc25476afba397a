// The test cluster: initdb and the server from Debian's postgresql package, in a temporary folder, listening on a
// free loopback port only. PostgreSQL refuses to run as root, and CI runs the tests as root, so there the server
// runs as the package's own unprivileged user.
#include "tests/support/PostgresCluster.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test_support {
namespace {

constexpr const char* programs_root = "/usr/lib/postgresql";

// The bin folder of the newest PostgreSQL installed, or an empty path.
std::filesystem::path find_programs()
{
    std::filesystem::path best;
    int best_version = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(programs_root, error)) {
        const std::filesystem::path bin = entry.path() / "bin";
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > best_version && std::filesystem::exists(bin / "initdb")
            && std::filesystem::exists(bin / "postgres")) {
            best = bin;
            best_version = version;
        }
    }
    return best;
}

int free_loopback_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no free loopback port for the test cluster");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Starts a program as that user with its output appended to the log. The server is asked to quit at once when the
// test program dies, so a test killed by its timeout leaves no server behind.
enum class OnParentDeath { keep_running, quit };

pid_t spawn_as(uid_t uid, gid_t gid, std::vector<std::string> args, const std::filesystem::path& log,
    OnParentDeath on_parent_death)
{
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string log_file = log.string();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only calls that are safe between fork and exec in a program with threads.
    if (getuid() != uid && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
        _exit(126);
    // Set after the change of user, which clears it.
    if (on_parent_death == OnParentDeath::quit)
        prctl(PR_SET_PDEATHSIG, SIGQUIT);
    const int out = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out < 0)
        _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    // The test program's pipes stay its own: a server holding one would keep a reader waiting for its end.
    close_range(3, ~0U, 0);
    execv(argv[0], argv.data());
    _exit(127);
}

} // namespace

PostgresCluster* PostgresCluster::shared()
{
    static std::mutex mutex;
    static std::unique_ptr<PostgresCluster> cluster;
    const std::lock_guard lock(mutex);
    if (!cluster)
        cluster = start({});
    return cluster.get();
}

std::unique_ptr<PostgresCluster> PostgresCluster::start(const Options& options)
{
    const std::filesystem::path programs = find_programs();
    if (programs.empty())
        return nullptr;
    return std::unique_ptr<PostgresCluster>(new PostgresCluster(programs, options));
}

std::string PostgresCluster::absent_reason()
{
    return "PostgreSQL's server is not installed (Debian's postgresql package; ./run test installs it)";
}

PostgresCluster::PostgresCluster(const std::filesystem::path& programs, const Options& options)
    : m_programs(programs), m_options(options)
{
    m_uid = getuid();
    m_gid = getgid();
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user)
            user = getpwnam("nobody");
        if (!user)
            throw std::runtime_error("no unprivileged user to run the test cluster as");
        m_uid = user->pw_uid;
        m_gid = user->pw_gid;
        if (chown(m_dir.path().c_str(), m_uid, m_gid) != 0)
            throw std::runtime_error("cannot hand the test cluster's folder to its user");
    }
    const pid_t initdb = spawn_as(m_uid, m_gid,
        { (m_programs / "initdb").string(), "--pgdata", (m_dir.path() / "data").string(), "--username", "matka",
            "--auth", "trust", "--encoding", "UTF8", "--locale", "C", "--no-sync" },
        m_dir.path() / "log", OnParentDeath::keep_running);
    int status = 0;
    if (initdb < 0 || waitpid(initdb, &status, 0) != initdb || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("initdb failed for the test cluster:\n" + log_tail());
    for (int attempt = 0; attempt < 5; ++attempt)
        if (start_on_free_port())
            return;
    throw std::runtime_error("the test cluster did not start:\n" + log_tail());
}

PostgresCluster::~PostgresCluster()
{
    if (m_server > 0) {
        // A fast shutdown: open sessions are ended and nothing of the test data needs to reach the disk.
        kill(m_server, SIGINT);
        waitpid(m_server, nullptr, 0);
    }
}

bool PostgresCluster::start_on_free_port()
{
    m_port = free_loopback_port();
    // Loopback TCP only, no socket file.
    std::vector<std::string> args { (m_programs / "postgres").string(), "-D", (m_dir.path() / "data").string(), "-p",
        std::to_string(m_port), "-c", "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=", "-c",
        "max_connections=" + std::to_string(m_options.max_connections) };
    // The tests' data never outlives the cluster, so nothing is synced: durability is the service's concern, and
    // the service's tests kill the service, not this server.
    if (!m_options.durable)
        args.insert(args.end(), { "-c", "fsync=off", "-c", "full_page_writes=off" });
    m_server = spawn_as(m_uid, m_gid, std::move(args), m_dir.path() / "log", OnParentDeath::quit);
    const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(m_port) + " user=matka dbname=postgres";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(m_server, nullptr, WNOHANG) == m_server) {
            m_server = -1;
            return false;
        }
        if (PQping(conninfo.c_str()) == PQPING_OK)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_server, SIGQUIT);
    waitpid(m_server, nullptr, 0);
    m_server = -1;
    return false;
}

std::string PostgresCluster::uri(const std::string& database) const
{
    return "postgresql://matka@127.0.0.1:" + std::to_string(m_port) + "/" + database;
}

std::string PostgresCluster::create_database()
{
    std::string name;
    {
        static std::mutex mutex;
        const std::lock_guard lock(mutex);
        name = "test_" + std::to_string(++m_databases);
    }
    PGconn* connection = PQconnectdb(uri("postgres").c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            error = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(connection);
    if (!error.empty())
        throw std::runtime_error("cannot make a test database: " + error);
    return uri(name);
}

std::string PostgresCluster::log_tail() const
{
    std::ifstream in(m_dir.path() / "log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

} // namespace test_support
