// The web client's files as matka-service serves them with --web-dir: at /play/ beside the API, each under its own
// type and a policy that runs only the page's own scripts, nothing outside the folder, the compressed copy the
// browser takes, validators that let a browser ask again cheaply, and the same over --tls.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A built folder as tools/web-stage.py leaves it: a page, a content-named WebAssembly with its two compressed
// copies (stand-ins whose bytes say which copy went out), a picture with none, and a secret beside the folder.
struct BuiltFolder {
    BuiltFolder()
    {
        std::filesystem::create_directories(files);
        write("index.html", "<!doctype html><title>page</title>");
        write("index.html.gz", "gzip copy of the page");
        write("service-worker.js", "const build = \"1\";");
        write("manifest.webmanifest", "{}");
        write(wasm, std::string("\0asm", 4));
        write(wasm + ".gz", "gzip copy of the module");
        write(wasm + ".br", "brotli copy of the module");
        write("icon-192.png", "\x89PNG");
        write("sub/.hidden", "hidden");
        std::ofstream(dir.path() / "secret.txt") << "not a file of the page";
        std::filesystem::create_symlink(dir.path() / "secret.txt", files / "link.txt");
    }
    void write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories((files / name).parent_path());
        std::ofstream(files / name, std::ios::binary) << bytes;
    }

    test_support::TempDir dir;
    std::filesystem::path files = dir.path() / "play";
    std::string wasm = "matka.0123456789abcdef.wasm";
};

void expect_page_policy(const httplib::Response& reply, bool tls)
{
    const std::string policy = reply.get_header_value("Content-Security-Policy");
    for (const char* part : { "script-src 'self' 'wasm-unsafe-eval'", "worker-src 'self'", "manifest-src 'self'",
             "frame-ancestors 'none'", "default-src 'self'" })
        EXPECT_NE(policy.find(part), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_EQ(reply.get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(reply.has_header("Strict-Transport-Security"), tls);
    // One origin for the page and the API: nothing asks the browser to let another site read them.
    EXPECT_FALSE(reply.has_header("Access-Control-Allow-Origin"));
}

// The service on a built folder, and a client that keeps the bytes as they were sent.
class WebFiles : public testing::Test {
protected:
    void SetUp() override { client.set_decompress(false); }

    BuiltFolder built;
    test_support::ServiceProcess service { std::vector<std::string> { "--web-dir", built.files.string() } };
    httplib::Client client { "127.0.0.1", service.port() };
};

TEST_F(WebFiles, ServedAtPlayUnderThePagesOwnPolicy)
{
    struct Case {
        std::string path;
        int status;
        const char* type; // "" where the reply is not a file
    };
    const Case cases[] = {
        { "/play/", 200, "text/html; charset=utf-8" },
        { "/play/index.html", 200, "text/html; charset=utf-8" },
        { "/play/" + built.wasm, 200, "application/wasm" },
        { "/play/service-worker.js", 200, "text/javascript; charset=utf-8" },
        { "/play/manifest.webmanifest", 200, "application/manifest+json" },
        { "/play/icon-192.png", 200, "image/png" },
        { "/play/../secret.txt", 404, "" },
        { "/play/%2e%2e/secret.txt", 404, "" },
        { "/play/link.txt", 404, "" },
        { "/play/sub/.hidden", 404, "" },
        { "/play/index.html.gz", 404, "" },
        { "/play/missing.js", 404, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto reply = client.Get(c.path.c_str());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (*c.type == '\0') {
            EXPECT_EQ(reply->body.find("not a file of the page"), std::string::npos);
            EXPECT_EQ(reply->body.find("hidden"), std::string::npos);
            continue;
        }
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type);
        expect_page_policy(*reply, false);
    }
}

TEST_F(WebFiles, SendsTheCompressedCopyTheBrowserTakes)
{
    struct Case {
        std::string path;
        const char* accept_encoding;
        const char* coding; // "" for the file as it is
        std::string body;
    };
    const std::string wasm = "/play/" + built.wasm;
    const std::string module("\0asm", 4);
    const Case cases[] = {
        { wasm, "gzip, deflate, br", "br", "brotli copy of the module" },
        { wasm, "gzip, deflate", "gzip", "gzip copy of the module" },
        { wasm, "br;q=0, gzip", "gzip", "gzip copy of the module" },
        { wasm, "BR", "br", "brotli copy of the module" },
        { wasm, "*", "br", "brotli copy of the module" },
        { wasm, "*, br;q=0", "gzip", "gzip copy of the module" },
        { wasm, "identity", "", module },
        { wasm, "", "", module },
        // The page has a gzip copy only; the library's own compression never wraps a copy a second time.
        { "/play/", "gzip, deflate, br", "gzip", "gzip copy of the page" },
        { "/play/service-worker.js", "gzip, deflate, br", "", "const build = \"1\";" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " with " + c.accept_encoding);
        auto reply = client.Get(c.path.c_str(), { { "Accept-Encoding", c.accept_encoding } });
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Encoding"), c.coding);
        EXPECT_EQ(reply->body, c.body);
        EXPECT_EQ(reply->get_header_value("Vary"), "Accept-Encoding");
    }

    // A copy older than its file is left from an earlier build and is not sent.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(built.files / (built.wasm + ".br"), now - std::chrono::hours(1));
    std::filesystem::last_write_time(built.files / (built.wasm + ".gz"), now - std::chrono::hours(1));
    std::filesystem::last_write_time(built.files / built.wasm, now);
    auto reply = client.Get(wasm.c_str(), { { "Accept-Encoding", "gzip, br" } });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(reply->body, module);
}

TEST_F(WebFiles, CachedForGoodByContentNameAndRevalidatedOtherwise)
{
    struct Case {
        std::string path;
        const char* cache_control;
    };
    const Case cases[] = {
        { "/play/" + built.wasm, "public, max-age=31536000, immutable" },
        { "/play/", "no-cache" },
        { "/play/service-worker.js", "no-cache" },
        { "/play/manifest.webmanifest", "no-cache" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto first = client.Get(c.path.c_str(), { { "Accept-Encoding", "gzip" } });
        ASSERT_TRUE(first);
        EXPECT_EQ(first->get_header_value("Cache-Control"), c.cache_control);
        const std::string tag = first->get_header_value("ETag");
        const std::string modified = first->get_header_value("Last-Modified");
        ASSERT_FALSE(tag.empty());
        ASSERT_FALSE(modified.empty());

        struct Ask {
            httplib::Headers headers;
            int status;
        };
        const Ask asks[] = {
            { { { "Accept-Encoding", "gzip" }, { "If-None-Match", tag } }, 304 },
            { { { "Accept-Encoding", "gzip" }, { "If-None-Match", "\"other\", W/" + tag } }, 304 },
            { { { "Accept-Encoding", "gzip" }, { "If-None-Match", "\"other\"" } }, 200 },
            { { { "Accept-Encoding", "gzip" }, { "If-Modified-Since", modified } }, 304 },
            { { { "Accept-Encoding", "gzip" }, { "If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT" } }, 200 },
            // A tag that does not match wins over a date that does.
            { { { "Accept-Encoding", "gzip" }, { "If-None-Match", "\"other\"" }, { "If-Modified-Since", modified } },
                200 },
        };
        for (const Ask& ask : asks) {
            auto again = client.Get(c.path.c_str(), ask.headers);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->status, ask.status);
            EXPECT_EQ(again->get_header_value("ETag"), tag);
            if (ask.status == 304) {
                EXPECT_TRUE(again->body.empty());
            }
        }
    }

    // Each coding is other bytes, so under another tag: a gzip copy's tag never validates the brotli one.
    const std::string wasm = "/play/" + built.wasm;
    auto gzip = client.Get(wasm.c_str(), { { "Accept-Encoding", "gzip" } });
    auto brotli = client.Get(wasm.c_str(), { { "Accept-Encoding", "br" } });
    ASSERT_TRUE(gzip && brotli);
    EXPECT_NE(gzip->get_header_value("ETag"), brotli->get_header_value("ETag"));
    auto crossed = client.Get(
        wasm.c_str(), { { "Accept-Encoding", "br" }, { "If-None-Match", gzip->get_header_value("ETag") } });
    ASSERT_TRUE(crossed);
    EXPECT_EQ(crossed->status, 200);
    EXPECT_EQ(crossed->body, "brotli copy of the module");
}

TEST(WebFilesOverTls, ServedWithTheSameHeaders)
{
    BuiltFolder built;
    test_support::ServiceProcess service({ "--tls", "--web-dir", built.files.string() });
    httplib::SSLClient https("127.0.0.1", service.port());
    https.set_ca_cert_path((service.data_dir() / "tls-certificate.pem").c_str());
    https.enable_server_certificate_verification(true);
    https.set_decompress(false);
    auto reply = https.Get(("/play/" + built.wasm).c_str(), { { "Accept-Encoding", "gzip, deflate, br" } });
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(reply->body, "brotli copy of the module");
    expect_page_policy(*reply, true);
}

}
