// The connection limits change the waits of the connections a server serves only: a client in the same program
// still tells a kept-alive connection its server has closed from one it may use again, as the benchmark's
// clients rely on.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace {

TEST(ConnectionLimits, AClientConnectsAgainWhenItsServerHasClosedTheKeptAliveConnection)
{
    httplib::Server server;
    server.set_keep_alive_timeout(1);
    server.Get(
        "/ok", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_read_timeout(5);
    const auto first = client.Get("/ok");
    // Past the server's keep-alive time, so that it has closed the connection the client keeps.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto second = client.Get("/ok");

    server.stop();
    serving.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "ok");
    ASSERT_TRUE(second) << httplib::to_string(second.error());
    EXPECT_EQ(second->body, "ok");
}

} // namespace
