// The HTTP client on libcurl's multi interface: one multi handle for all requests, so connections are reused,
// advanced by pump() from the frame loop without ever blocking it.
#include "platform/log/Log.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/Http.h"
#include "platform/net/UrlPolicy.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform::net {

static const CurlLibrary& lib()
{
    return curl_library();
}

namespace {

struct HeaderListFree {
    void operator()(curl_slist* list) const { lib().slist_free_all(list); }
};

// One request in flight. Its easy handle points into it (body, error buffer, form, headers), so it never moves.
struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    std::unique_ptr<curl_slist, HeaderListFree> headers; // its own headers, when it has more than the common ones
    std::string url;
    std::string form_body;
    std::string body;
    std::size_t max_body = 0;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};
    std::function<void(HttpOutcome)> on_done;
};

// Counts what arrives, since a reply without a length announces nothing that libcurl's own limit could refuse.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (bytes > transfer.max_body - transfer.body.size()) {
        transfer.too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// A request that failed before it reached curl; its outcome still arrives through pump().
struct Refused {
    RequestId id = 0;
    HttpOutcome outcome;
    std::function<void(HttpOutcome)> on_done;
};

class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(CurlOptions options) : m_options(std::move(options)) { }

    ~CurlTransport() override
    {
        for (auto& [id, transfer] : m_transfers) {
            lib().multi_remove_handle(m_multi, transfer->easy);
            lib().easy_cleanup(transfer->easy);
        }
        for (CURL* easy : m_spare)
            lib().easy_cleanup(easy);
        if (m_multi) {
            lib().multi_cleanup(m_multi);
            lib().slist_free_all(m_headers);
        }
    }

    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    RequestId start(HttpRequest request, std::function<void(HttpOutcome)> on_done) override
    {
        RequestId id = ++m_last_id;
        UrlCheck check = check_url(request.url);
        if (!check.allowed) {
            m_refused.push_back({ id, refused_outcome(check), std::move(on_done) });
            return id;
        }
        CURLM* transfers = multi();
        if (!transfers) {
            HttpOutcome outcome;
            outcome.error = lib().error;
            m_refused.push_back({ id, std::move(outcome), std::move(on_done) });
            return id;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        transfer->easy = take_easy();
        transfer->url = request.url;
        transfer->max_body = m_options.max_reply_bytes;
        transfer->on_done = std::move(on_done);
        configure(*transfer, request, check);
        CURLMcode rc = lib().multi_add_handle(transfers, transfer->easy);
        if (rc != CURLM_OK) {
            HttpOutcome outcome;
            outcome.error = lib().multi_strerror(rc);
            m_refused.push_back({ id, std::move(outcome), std::move(transfer->on_done) });
            give_back(transfer->easy);
            return id;
        }
        m_transfers.emplace(id, std::move(transfer));
        if (m_pumping)
            m_started_in_pump = true;
        return id;
    }

    void cancel(RequestId id) override
    {
        if (auto found = m_transfers.find(id); found != m_transfers.end()) {
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            m_transfers.erase(found);
            lib().multi_remove_handle(m_multi, transfer->easy);
            give_back(transfer->easy);
            return;
        }
        std::erase_if(m_refused, [id](const Refused& refused) { return refused.id == id; });
    }

    void pump() override
    {
        // A callback that pumps again would run other callbacks in the middle of its own; the outer pump
        // finishes the work instead.
        if (m_pumping)
            return;
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        } guard { m_pumping = true };
        deliver_refused();
        if (!m_multi)
            return;
        int running = 0;
        lib().multi_perform(m_multi, &running);
        m_started_in_pump = false;
        deliver_finished();
        // A routine resumed by a reply often sends its next request at once; sending it now instead of in the
        // next frame saves that frame's wait. What this finishes is delivered too, so that wait() never sleeps
        // on a finished transfer; requests started by those callbacks go out with the next pump.
        if (m_started_in_pump) {
            lib().multi_perform(m_multi, &running);
            deliver_finished();
        }
    }

    std::size_t in_flight() const override { return m_transfers.size() + m_refused.size(); }

    void wait(int timeout_ms) override
    {
        if (!m_refused.empty())
            return;
        if (!m_multi) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
            return;
        }
        lib().multi_poll(m_multi, nullptr, 0, timeout_ms, nullptr);
    }

private:
    // libcurl and its TLS library are loaded and set up with the first request, not at start, so the first frame
    // does not wait for them.
    CURLM* multi()
    {
        if (!m_multi && lib().loaded) {
            m_multi = lib().multi_init();
            // Without this curl would ask for "100-continue" on large bodies and wait a round trip for it.
            m_headers = lib().slist_append(nullptr, "Expect:");
        }
        return m_multi;
    }

    CURL* take_easy()
    {
        if (m_spare.empty())
            return lib().easy_init();
        CURL* easy = m_spare.back();
        m_spare.pop_back();
        return easy;
    }

    // Easy handles are kept for the next request: allocation is the only thing they carry over, since
    // connections live in the multi handle's cache.
    void give_back(CURL* easy)
    {
        lib().easy_reset(easy);
        if (m_spare.size() < spare_limit)
            m_spare.push_back(easy);
        else
            lib().easy_cleanup(easy);
    }

    void configure(Transfer& transfer, const HttpRequest& request, const UrlCheck& check)
    {
        CURL* easy = transfer.easy;
        lib().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        lib().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        lib().easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        lib().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        lib().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
        lib().easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_body);
        lib().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        lib().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_options.max_reply_bytes));
        lib().easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);
        if (!request.idempotency_key.empty())
            send_once(transfer, request.idempotency_key);
        lib().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        lib().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        lib().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connect_timeout.count()));
        lib().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.total_timeout.count()));
        if (!m_options.ca_file.empty())
            lib().easy_setopt(easy, CURLOPT_CAINFO, m_options.ca_file.c_str());
        // A proxy from the environment must not stand between the client and a service on this machine.
        if (check.loopback)
            lib().easy_setopt(easy, CURLOPT_PROXY, "");
        if (request.method == Method::post) {
            transfer.form_body = encode_form(request.form);
            lib().easy_setopt(easy, CURLOPT_POST, 1L);
            lib().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.form_body.size()));
            lib().easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.form_body.c_str());
        } else {
            lib().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
    }

    // libcurl sends a request again on a fresh connection when a reused one dies before any reply, though the
    // service may have read it and acted. A request that must take effect once goes on a connection of its own,
    // where that never happens, and carries its key so that a service can recognise a deliberate second try.
    void send_once(Transfer& transfer, const std::string& key)
    {
        transfer.headers.reset(lib().slist_append(nullptr, "Expect:"));
        if (transfer.headers && lib().slist_append(transfer.headers.get(), ("Idempotency-Key: " + key).c_str()))
            lib().easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, transfer.headers.get());
        lib().easy_setopt(transfer.easy, CURLOPT_FRESH_CONNECT, 1L);
    }

    void deliver_refused()
    {
        // Callbacks may start requests that are refused at once; those wait for the next pump.
        std::size_t due = m_refused.size();
        while (due-- > 0 && !m_refused.empty()) {
            Refused refused = std::move(m_refused.front());
            m_refused.pop_front();
            refused.on_done(std::move(refused.outcome));
        }
    }

    void deliver_finished()
    {
        int left = 0;
        // Each message is read, its transfer detached, and its callback run before the next read: a callback
        // may cancel or start other requests, and removing a handle also drops its pending message.
        while (CURLMsg* message = lib().multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            Transfer* raw = nullptr;
            lib().easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
            auto found = m_transfers.find(raw->id);
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            m_transfers.erase(found);
            HttpOutcome outcome = outcome_of(*transfer, code);
            lib().multi_remove_handle(m_multi, easy);
            give_back(easy);
            transfer->on_done(std::move(outcome));
        }
    }

    // Written whole means the transfer got as far as sending (its connection was made) and every byte of the body
    // went out; a request cut short cannot have been carried out.
    static Delivery delivery_of(Transfer& transfer)
    {
        curl_off_t sending_from = 0;
        curl_off_t body_sent = 0;
        lib().easy_getinfo(transfer.easy, CURLINFO_PRETRANSFER_TIME_T, &sending_from);
        lib().easy_getinfo(transfer.easy, CURLINFO_SIZE_UPLOAD_T, &body_sent);
        const bool written = sending_from > 0 && body_sent >= static_cast<curl_off_t>(transfer.form_body.size());
        return written ? Delivery::unanswered : Delivery::not_sent;
    }

    static HttpOutcome outcome_of(Transfer& transfer, CURLcode code)
    {
        HttpOutcome outcome;
        lib().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &outcome.status);
        outcome.body = std::move(transfer.body);
        outcome.delivery = code == CURLE_OK ? Delivery::answered : delivery_of(transfer);
        if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            outcome.error = "the reply is larger than " + std::to_string(transfer.max_body) + " bytes";
            outcome.body.clear();
            platform::log::warning("Reply of " + transfer.url + " not read: " + outcome.error);
        } else if (code != CURLE_OK) {
            outcome.error = transfer.error[0] != '\0' ? transfer.error : lib().easy_strerror(code);
        } else if (outcome.status >= 400) {
            outcome.error = "HTTP " + std::to_string(outcome.status);
        } else {
            outcome.succeeded = true;
        }
        return outcome;
    }

    static constexpr std::size_t spare_limit = 16;

    CurlOptions m_options;
    CURLM* m_multi = nullptr;
    curl_slist* m_headers = nullptr;
    RequestId m_last_id = 0;
    bool m_pumping = false;
    bool m_started_in_pump = false;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> m_transfers;
    std::deque<Refused> m_refused;
    std::vector<CURL*> m_spare;
};

}

std::unique_ptr<HttpTransport> make_curl_transport(CurlOptions options)
{
    return std::make_unique<CurlTransport>(std::move(options));
}

}
