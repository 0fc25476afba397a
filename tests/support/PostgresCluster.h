// A private PostgreSQL server for the tests that need a real one, started once per test program at its first use.
//
//     SKIP_WITHOUT_POSTGRES();                                   // skips the test where Debian's postgresql is absent
//     std::string uri = test_support::PostgresCluster::shared()->create_database();
//     // "postgresql://matka@127.0.0.1:PORT/test_1", a new empty database that only this test uses
//
// A test or benchmark that needs a server set up otherwise starts one of its own with start(options).
#pragma once

#include "tests/support/Processes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

namespace test_support {

class PostgresCluster {
public:
    struct Options {
        // What the server admits at once, superusers (the cluster's own user) included.
        int max_connections = 300;
        // PostgreSQL's default durability, every commit synced to disk, for figures an operator would see; the
        // tests' data never outlives the cluster, so theirs syncs nothing.
        bool durable = false;
    };

    // A cluster of the caller's own, or nullptr when the server's programs are not installed; throws as shared().
    static std::unique_ptr<PostgresCluster> start(const Options& options);
    // The one cluster of this test program, or nullptr when the server's programs are not installed. A cluster
    // that is installed but cannot start throws with the end of the server's log.
    static PostgresCluster* shared();
    // Why shared() gave nullptr, for the skip message.
    static std::string absent_reason();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Makes a new empty database and returns its connection URI.
    std::string create_database();
    // The URI of a database on this cluster by name.
    std::string uri(const std::string& database) const;
    int port() const { return m_port; }

private:
    PostgresCluster(const std::filesystem::path& programs, const Options& options);
    // Starts the server on a free loopback port; false when it stopped at once (the port was taken meanwhile).
    bool start_on_free_port();
    std::string log_tail() const;

    std::filesystem::path m_programs;
    Options m_options;
    TempDir m_dir;
    uid_t m_uid;
    gid_t m_gid;
    pid_t m_server = -1;
    int m_port = 0;
    int m_databases = 0;
};

} // namespace test_support

#define SKIP_WITHOUT_POSTGRES()                                                                                        \
    if (!test_support::PostgresCluster::shared())                                                                      \
    GTEST_SKIP() << test_support::PostgresCluster::absent_reason()
