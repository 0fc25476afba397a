// The most memory this process held while a burst ran: its resident size sampled every few milliseconds, less the
// size before the burst.
#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace refservice_test {

// AddressSanitizer keeps freed memory in quarantine (256 MiB by default), so under it the resident size does not
// tell what the code holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool memory_is_measured = false;
#else
inline constexpr bool memory_is_measured = true;
#endif

inline long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

class PeakMemory {
public:
    PeakMemory() : m_before(resident_kib()), m_peak(m_before)
    {
        m_sampler = std::thread([this] {
            while (!m_stop) {
                if (const long now = resident_kib(); now > m_peak)
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PeakMemory() { stop(); }
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    // Ends the sampling; the growth in MiB over the size before.
    long grown_mib()
    {
        stop();
        return (m_peak - m_before) / 1024;
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }

    const long m_before;
    std::atomic<long> m_peak;
    std::atomic<bool> m_stop { false };
    std::thread m_sampler;
};

} // namespace refservice_test
