// The web client's files as matka-service serves them with --web-dir: at /play/ beside the API, WebAssembly under
// its own type, every file under a policy that runs only the page's own scripts, and nothing outside the folder.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <string>

namespace {

TEST(WebFiles, ServedAtPlayUnderThePagesOwnPolicy)
{
    test_support::TempDir dir;
    const auto files = dir.path() / "play";
    std::filesystem::create_directories(files);
    std::ofstream(files / "index.html") << "<!doctype html><title>page</title>";
    std::ofstream(files / "matka.wasm") << std::string("\0asm", 4);
    std::ofstream(dir.path() / "secret.txt") << "not a file of the page";
    test_support::ServiceProcess service({ "--web-dir", files.string() });
    httplib::Client client("127.0.0.1", service.port());

    struct Case {
        const char* path;
        int status;
        const char* type; // "" where the reply is not a file
    };
    const Case cases[] = {
        { "/play/", 200, "text/html" },
        { "/play/index.html", 200, "text/html" },
        { "/play/matka.wasm", 200, "application/wasm" },
        { "/play/../secret.txt", 404, "" },
        { "/play/%2e%2e/secret.txt", 404, "" },
        { "/play/missing.js", 404, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto reply = client.Get(c.path);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (*c.type == '\0') {
            EXPECT_EQ(reply->body.find("not a file of the page"), std::string::npos);
            continue;
        }
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type);
        const std::string policy = reply->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos) << policy;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
        EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
        EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff");
    }
}

}
