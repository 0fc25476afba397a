// How the service benchmarks drive their connections: one thread a connection, all started together once each has
// had its first reply, with every request's time kept for the percentiles.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <thread>
#include <vector>

namespace refservice_bench {

struct Round {
    double per_second = 0;
    double connect_seconds = 0;
    double work_seconds = 0;
    int failures = 0;
    std::vector<double> latencies_ms;
};

inline bool placed(std::string_view reply)
{
    return reply.find("\"status\":1") != std::string_view::npos;
}

inline bool placed(const httplib::Result& reply)
{
    return reply && reply->status == 200 && placed(reply->body);
}

// One connection's way of sending its request: true when the bets were placed.
using Send = std::function<bool()>;

// Each connection's thread opens its connection and gets one reply, then all start together; the clock runs from
// that start until the last connection has done its share. With `client_cores` the threads keep to those cores, as
// a player's phone is not the server.
inline Round drive(
    int connections, int requests, const cpu_set_t* client_cores, const std::function<Send(int)>& open_connection)
{
    using Clock = std::chrono::steady_clock;
    const int each = requests / connections;
    std::atomic<int> failures { 0 };
    std::latch connected(connections + 1);
    std::latch start(1);
    std::vector<std::vector<double>> latencies(connections);
    std::vector<std::thread> threads;
    const auto opening = Clock::now();
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            pthread_setname_np(pthread_self(), "bench-client");
            if (client_cores)
                pthread_setaffinity_np(pthread_self(), sizeof *client_cores, client_cores);
            const Send send = open_connection(c);
            if (!send())
                ++failures;
            latencies[c].reserve(each);
            connected.count_down();
            start.wait();
            for (int i = 0; i < each; ++i) {
                const auto sent = Clock::now();
                if (!send())
                    ++failures;
                latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    connected.arrive_and_wait();
    const auto began = Clock::now();
    start.count_down();
    for (auto& thread : threads)
        thread.join();
    const auto ended = Clock::now();
    Round round;
    round.connect_seconds = std::chrono::duration<double>(began - opening).count();
    round.work_seconds = std::chrono::duration<double>(ended - began).count();
    round.per_second = each * connections / round.work_seconds;
    round.failures = failures;
    for (const auto& one : latencies)
        round.latencies_ms.insert(round.latencies_ms.end(), one.begin(), one.end());
    return round;
}

inline double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

} // namespace refservice_bench
