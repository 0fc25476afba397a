// End-to-end tests run the real programs: matka-service on a free loopback port and the client's headless driver.
//
//   ServiceProcess service({"--demo"});            // build/matka-service --listen 127.0.0.1:0 --data-dir <temp>
//   HeadlessRun run = run_headless(service, script, client_data_dir);
//   run.lines_of("screen") ... run.log_text() ...
#pragma once

#include "tests/support/DriverLines.h"

#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace test_support {

std::filesystem::path binary_dir();
// A fresh private directory under the system's temp directory, removed with its contents by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class ServiceProcess {
public:
    // Starts the service on a data directory of its own, or on the given one (to restart on the same store), and
    // reads what it prints at start: the "listening HOST:PORT" line, the API line and, with --demo, the demo lines.
    // Everything it prints is kept for output().
    explicit ServiceProcess(std::vector<std::string> extra_args = {});
    ServiceProcess(const std::filesystem::path& data_dir, std::vector<std::string> extra_args);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return m_port; }
    std::string app_url() const;  // http://127.0.0.1:PORT/api/
    std::string site_url() const; // http://127.0.0.1:PORT/
    std::vector<std::string> output() const;
    // What it wrote to standard error, its log, kept in a file of the data directory.
    std::string log() const;
    const std::filesystem::path& data_dir() const { return m_data_dir; }
    // Ends it with SIGKILL, as a crash would.
    void kill_hard();
    // Ends it with SIGTERM; returns its exit status.
    int stop();
    // Runs the service binary's operator command line on the same data directory; returns what it printed.
    std::string operator_command(const std::vector<std::string>& args) const;

private:
    void start(std::vector<std::string> extra_args);

    std::optional<TempDir> m_own_dir;
    std::filesystem::path m_data_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    mutable std::mutex m_output_mutex;
    std::vector<std::string> m_output;
    std::thread m_drain;
};

// Runs build/matka-service with these arguments (an operator command); returns its exit code, and what it printed
// on stdout in output.
int run_service_program(const std::vector<std::string>& args, std::string& output);

struct HeadlessRun : DriverLines {
    int exit_code = -1;
};

// The machine's local time now, as --clock takes it ("YYYY-MM-DD HH:MM:SS"); its parts go to `local`.
std::string local_now_text(std::tm& local);

// Runs build/matka --headless with the script against the service, in data_dir.
HeadlessRun run_headless(const ServiceProcess& service, const std::string& script,
    const std::filesystem::path& data_dir, const std::vector<std::string>& extra_args = {});
// The same against any service, given by its two base URLs.
HeadlessRun run_headless(const std::string& app_url, const std::string& site_url, const std::string& script,
    const std::filesystem::path& data_dir, const std::vector<std::string>& extra_args = {});

}
