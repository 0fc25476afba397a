/*
 * Runs the built programs as child processes for end-to-end tests. Starting a service forks and
 * executes it with stdout on a pipe and stderr in a log file, reads the pipe until the start-up
 * lines are in, then leaves the pipe to a drain thread. The port found on the way feeds the URLs
 * that client runs use. Collected output is shared with the drain thread under a mutex. Operator
 * commands and headless client runs go through a shell pipe instead, read to its end before the
 * exit code is taken.
 */
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support {

std::filesystem::path binary_dir()
{
    return MATKA_TEST_BINARY_DIR;
}

TempDir::TempDir()
{
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("matka-test-" + std::to_string(random()));
        // False means the directory already exists, so another random name is tried and no two
        // tests share one.
        if (std::filesystem::create_directory(candidate)) {
            // Leaves access to the owner alone, whatever the umask allowed at creation.
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // program from a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

// The pointers lead into the strings of args, which must outlive the result and stay unchanged.
// The closing null is how execv finds the end.
static std::vector<char*> argv_of(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// m_own_dir is declared before m_data_dir, so the directory exists when its path is read.
ServiceProcess::ServiceProcess(std::vector<std::string> extra_args)
    : m_own_dir(std::in_place), m_data_dir(m_own_dir->path())
{
    start(std::move(extra_args));
}

// m_own_dir stays empty here, so the directory outlives this object and another service can start
// on the same store.
ServiceProcess::ServiceProcess(const std::filesystem::path& data_dir, std::vector<std::string> extra_args)
    : m_data_dir(data_dir)
{
    start(std::move(extra_args));
}

void ServiceProcess::start(std::vector<std::string> extra_args)
{
    std::vector<std::string> args = { (binary_dir() / "matka-service").string(), "--data-dir", m_data_dir.string() };
    // Port 0 lets the system pick a free port, so parallel tests don't collide; a caller's own
    // --listen replaces this.
    if (std::find(extra_args.begin(), extra_args.end(), "--listen") == extra_args.end())
        args.insert(args.end(), { "--listen", "127.0.0.1:0" });
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    bool demo = std::find(extra_args.begin(), extra_args.end(), "--demo") != extra_args.end();
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const std::string log_file = (m_data_dir / "service-log.txt").string();
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Appending keeps the log of an earlier service on the same directory. If the file cannot
        // be opened, stderr stays the test program's own.
        int log = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0)
            dup2(log, STDERR_FILENO);
        auto argv = argv_of(args);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test program.
        _exit(127);
    }
    // While the parent held a write end, the reads below would never see end of file after the
    // child's death.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    std::array<char, 4096> buffer {};
    // The start-up lines come at once: the port first, then the API line, then with --demo the demo lines.
    while (std::fgets(buffer.data(), buffer.size(), stream)) {
        std::string line = buffer.data();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        m_output.push_back(line);
        if (line.rfind("listening ", 0) == 0)
            m_port = std::stoi(line.substr(line.rfind(':') + 1));
        // Reading on to the last start-up line, not just the port, means output() holds them all
        // once the constructor returns.
        if (demo ? line.rfind("demo: every OTP", 0) == 0 : line.rfind("api ", 0) == 0)
            break;
    }
    // Still zero when the pipe ended without a "listening" line. The child is reaped here because
    // a constructor that throws runs no destructor.
    if (m_port == 0) {
        std::fclose(stream);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        throw std::runtime_error("matka-service did not report its port");
    }
    // What the service prints later is drained, so a full pipe never stalls it.
    m_drain = std::thread([this, stream] {
        std::array<char, 4096> rest {};
        while (std::fgets(rest.data(), rest.size(), stream)) {
            std::string line = rest.data();
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            // Locked only for the append, not during the blocking read, so output() never waits
            // for the service to print.
            std::lock_guard lock(m_output_mutex);
            m_output.push_back(line);
        }
        std::fclose(stream);
    });
}

ServiceProcess::~ServiceProcess()
{
    // Stopping comes before the join: the drain thread ends only when the pipe's write end closes.
    // After stop() or kill_hard(), m_pid is -1 and just the join is left.
    if (m_pid > 0)
        stop();
    if (m_drain.joinable())
        m_drain.join();
}

// Waits until the process is gone, so a new service can then start on its directory. Needs a
// running child, as stop() does: kill with -1 would address every process the caller may signal.
void ServiceProcess::kill_hard()
{
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int ServiceProcess::stop()
{
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // An exit status exists only after a normal exit; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServiceProcess::log() const
{
    std::ifstream in(m_data_dir / "service-log.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ServiceProcess::output() const
{
    std::lock_guard lock(m_output_mutex);
    return m_output;
}

std::string ServiceProcess::app_url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/api/";
}

std::string ServiceProcess::site_url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

// A single quote can't stand inside single quotes, so each one closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
static std::string quoted(const std::string& arg)
{
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command passes through a shell, hence the quoting. Only stdout is captured; stderr goes
// where the test program's does.
static std::string run_capturing(const std::vector<std::string>& args, int& exit_code)
{
    std::string command;
    for (auto& arg : args)
        command += quoted(arg) + " ";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + args.front());
    std::string output;
    std::array<char, 4096> buffer {};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    // Waits for the command to end, so it comes after the read loop has emptied the pipe.
    int status = pclose(pipe);
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// The exit code is dropped; run_service_program gives it to tests that need it.
std::string ServiceProcess::operator_command(const std::vector<std::string>& args) const
{
    std::vector<std::string> full = { "--data-dir", m_data_dir.string() };
    full.insert(full.end(), args.begin(), args.end());
    std::string output;
    run_service_program(full, output);
    return output;
}

int run_service_program(const std::vector<std::string>& args, std::string& output)
{
    std::vector<std::string> full = { (binary_dir() / "matka-service").string() };
    full.insert(full.end(), args.begin(), args.end());
    int exit_code = 0;
    output = run_capturing(full, exit_code);
    return exit_code;
}

std::string local_now_text(std::tm& local)
{
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

HeadlessRun run_headless(const ServiceProcess& service, const std::string& script,
    const std::filesystem::path& data_dir, const std::vector<std::string>& extra_args)
{
    return run_headless(service.app_url(), service.site_url(), script, data_dir, extra_args);
}

HeadlessRun run_headless(const std::string& app_url, const std::string& site_url, const std::string& script,
    const std::filesystem::path& data_dir, const std::vector<std::string>& extra_args)
{
    auto script_file = data_dir / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the client opens it. Each run in the same data_dir overwrites the last script.
    std::ofstream(script_file) << script;
    std::vector<std::string> args = { (binary_dir() / "matka").string(), "--headless", "--script", script_file.string(),
        "--app-url", app_url, "--site-url", site_url, "--data-dir", data_dir.string() };
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    HeadlessRun run;
    // run_capturing sets exit_code while the argument is evaluated, before read() gets the output.
    run.read(run_capturing(args, run.exit_code));
    return run;
}

}
