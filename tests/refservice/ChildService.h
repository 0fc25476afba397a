// The matka-service program as a child process on a free loopback port, for tests that must kill it or read
// what it prints.
#pragma once

#include "tests/support/Processes.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace refservice_test {

class ChildService {
public:
    ChildService(const std::filesystem::path& data_dir, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {(test_support::binary_dir() / "matka-service").string(), "--listen",
                                         "127.0.0.1:0", "--data-dir", data_dir.string(), "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_stream = fdopen(out[0], "r");
        // The first line names the port; the lines up to the demo OTP (or the API line) follow at once.
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), m_stream)) {
            std::string line = buffer.data();
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            m_lines.push_back(line);
            if (line.rfind("listening ", 0) == 0)
                m_port = std::stoi(line.substr(line.rfind(':') + 1));
            const bool demo = std::find(extra.begin(), extra.end(), "--demo") != extra.end();
            if (demo ? line.rfind("demo: every OTP", 0) == 0 : line.rfind("api ", 0) == 0)
                break;
        }
        if (m_port == 0)
            throw std::runtime_error("matka-service did not report its port");
    }

    ~ChildService()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stream)
            std::fclose(m_stream);
    }

    ChildService(const ChildService&) = delete;
    ChildService& operator=(const ChildService&) = delete;

    int port() const { return m_port; }
    const std::vector<std::string>& lines() const { return m_lines; }

    void kill_hard()
    {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // Stops with SIGTERM and returns the exit status.
    int stop()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_stream = nullptr;
    int m_port = 0;
    std::vector<std::string> m_lines;
};

// Runs the program with these arguments; returns its exit code and what it printed on stdout.
inline int run_program(const std::vector<std::string>& args, std::string& output)
{
    std::string command = (test_support::binary_dir() / "matka-service").string();
    for (const auto& arg : args) {
        command += " '";
        for (char c : arg)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    std::array<char, 4096> buffer{};
    output.clear();
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace refservice_test
