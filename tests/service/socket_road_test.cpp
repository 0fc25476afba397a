// The request road on real sockets: the same reply rules through the HTTP client and a loopback service, and a
// routine destroyed while its request is on the wire.
#include "platform/app/Application.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "tests/service/StatusRequest.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Processes.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace service_test;

// Sends a password-change request over a real loopback connection and checks which path the
// routine takes for each kind of reply. A test files canned replies, points the global
// service::AppUrl at a route, starts the routine in a scope, and then pumps the transport and
// frames until an entry lands in taken. The mutex guards replies, posted and the two held flags,
// because the handlers run on the server's threads while the test runs on its own.
class SocketRoad : public testing::Test {
protected:
    SocketRoad()
    {
        // The number in the path picks the reply: a post to /3/api/passwrodch.php captures "3" and
        // is answered with replies entry 3.
        server.http().Post(
            R"(/(\d+)/api/passwrodch\.php)", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex);
                posted.push_back(req.body);
                // at() throws for a number that was not filed, where operator[] would quietly add
                // an empty reply.
                auto& [code, body] = replies.at(std::stoi(req.matches[1]));
                res.status = code;
                // An empty body, as in the 204 case, goes out with no content type; one that
                // begins with "<" goes out as HTML.
                if (!body.empty())
                    res.set_content(body, body.starts_with("<") ? "text/html" : "application/json");
            });
        server.http().Post("/held/api/passwrodch.php", [this](const httplib::Request&, httplib::Response& res) {
            // The wait below gives the mutex up while it blocks, which a lock_guard could not do,
            // so the test can meanwhile read held_arrived.
            std::unique_lock lock(mutex);
            held_arrived = true;
            changed.notify_all();
            // The predicate also covers a release set before the wait begins, and the ten seconds
            // bound the handler if no release comes.
            changed.wait_for(lock, std::chrono::seconds(10), [this] { return release_held; });
            res.set_content(R"([{"status":1}])", "application/json");
        });
        server.start();
        store->set_string("Token", "tok-9");
    }
    ~SocketRoad() override
    {
        // This body runs before any member is destroyed, so a handler still waiting wakes at once,
        // also when a failed assertion has left the test early.
        std::lock_guard lock(mutex);
        release_held = true;
        changed.notify_all();
    }

    // Frames until the routines have taken their paths; replies take real time, frames none.
    void run_until_taken(std::size_t count)
    {
        // The deadline uses the steady clock because the virtual clock moves only when told to.
        // Reaching it ends the loop without an error, so callers check the size of taken
        // themselves.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (taken.size() < count && std::chrono::steady_clock::now() < deadline) {
            http->wait(10);
            clock.advance(1.0 / 60);
            app.frame(1.0 / 60);
        }
    }

    // The state the handlers use is declared before the server, and so is destroyed after it.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, std::pair<int, std::string>> replies;
    std::vector<std::string> posted;
    bool held_arrived = false;
    bool release_held = false;
    test_support::LoopbackServer server;

    test_support::CapturedLog log;
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    std::unique_ptr<platform::net::HttpTransport> http = platform::net::make_curl_transport();
    test_support::RecordedSystem system;
    platform::VirtualClock clock { test_support::test_morning() };
    platform::Application app { clock, test_support::real_assets(), *store, *http, system };
    platform::Scope scope { app.scheduler() };
    std::vector<Taken> taken;
};

TEST_F(SocketRoad, EachReplyTakesItsPathThroughTheRealClient)
{
    // The header promises 80 bytes but only six follow, so a reply with status 200 still breaks
    // off in transit.
    test_support::RawReplyServer dropped(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 80\r\n\r\n[{\"sta");
    struct Case {
        const char* name;
        int code;
        std::string body;
        Path path;
        std::string message;
    };
    // The code is judged before the body: a good body does not rescue a 500 or a 202. With code
    // 200, an object without a status is a refusal, while an array without an object is a decode
    // error.
    const std::vector<Case> cases {
        { "status 1", 200, R"([{"status":1,"message":"Password changed"}])", Path::success, "Password changed" },
        { "refusal", 200, R"([{"status":0,"message":"Old password is wrong"}])", Path::refusal,
            "Old password is wrong" },
        { "empty object", 200, "[{}]", Path::refusal, "" },
        { "empty array", 200, "[]", Path::decode_error, "" },
        { "HTML page with 200", 200, "<html><body>Under maintenance</body></html>", Path::decode_error, "" },
        { "500 with a good body", 500, R"([{"status":1,"message":"x"}])", Path::transport_failure, "" },
        { "503 page", 503, "<html>busy</html>", Path::transport_failure, "" },
        { "204", 204, "", Path::non_200, "" },
        { "202 with a good body", 202, R"([{"status":1}])", Path::non_200, "" },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::lock_guard lock(mutex);
        replies[int(i)] = { cases[i].code, cases[i].body };
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Cleared so that the count of one below belongs to this case.
        taken.clear();
        service::AppUrl = server.url("/" + std::to_string(i) + "/api/");
        scope.start(status_request(taken));
        run_until_taken(1);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_STREQ(path_name(taken[0].path), path_name(c.path));
        EXPECT_EQ(taken[0].message, c.message);
        EXPECT_EQ(http->in_flight(), 0u);
    }
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back(), "verToken=tok-9&oldPass=old-pass-5");
    }

    struct Broken {
        const char* name;
        std::string app_url;
    };
    const Broken broken[] = {
        { "reply cut short", dropped.url("/api/") },
        { "nothing listens", "http://127.0.0.1:" + std::to_string(test_support::closed_loopback_port()) + "/api/" },
        { "plain http to another host", "http://matka.example/api/" },
    };
    for (auto& b : broken) {
        SCOPED_TRACE(b.name);
        taken.clear();
        service::AppUrl = b.app_url;
        scope.start(status_request(taken));
        run_until_taken(1);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].path, Path::transport_failure);
        EXPECT_EQ(http->in_flight(), 0u);
    }
}

TEST_F(SocketRoad, ARoutineDestroyedWhileItsRequestIsOnTheWireReleasesItAtOnce)
{
    service::AppUrl = server.url("/held/api/");
    {
        // A scope of its own lets the routine be destroyed at the closing brace while the
        // application and transport live on.
        platform::Scope leaving(app.scheduler());
        leaving.start(status_request(taken));
        std::unique_lock lock(mutex);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The flag is read under the lock, which is dropped around the wait and the frame so that
        // the handler can take it to report its arrival.
        while (!held_arrived && std::chrono::steady_clock::now() < deadline) {
            lock.unlock();
            http->wait(10);
            app.frame(1.0 / 60);
            lock.lock();
        }
        ASSERT_TRUE(held_arrived) << "the service holds the request";
        EXPECT_EQ(http->in_flight(), 1u);
    }
    // The count falls from one to zero with no frame or wait in between, so the scope's end alone
    // did it.
    EXPECT_EQ(http->in_flight(), 0u);
    {
        std::lock_guard lock(mutex);
        release_held = true;
        changed.notify_all();
    }
    // The service answers only now; these frames give a late reply the chance to reach taken,
    // which must stay empty.
    for (int frame = 0; frame < 30; ++frame) {
        http->wait(5);
        app.frame(1.0 / 60);
    }
    EXPECT_TRUE(taken.empty());
}

}
