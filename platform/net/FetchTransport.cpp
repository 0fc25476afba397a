// The HTTP client on emscripten_fetch: asynchronous on the page's one thread. The browser calls back between
// frames; outcomes wait in a queue until pump() delivers them, so that callbacks run from pump() as on the desktop.
#include "platform/net/FetchTransport.h"

#include "platform/net/UrlPolicy.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::net {

namespace {

class FetchTransport;

// One request in flight; the fetch's user data points at it until it ends or is cancelled.
struct Transfer {
    FetchTransport* owner = nullptr;
    RequestId id = 0;
    std::string form_body;
    std::string idempotency_key;
    std::vector<const char*> headers; // name, value, ..., null; pointing into the strings above
    emscripten_fetch_t* fetch = nullptr;
    std::function<void(HttpOutcome)> on_done;
};

struct Finished {
    RequestId id = 0;
    HttpOutcome outcome;
    std::function<void(HttpOutcome)> on_done;
};

class FetchTransport final : public HttpTransport {
public:
    explicit FetchTransport(std::chrono::milliseconds total_timeout) : m_total_timeout(total_timeout) { }
    ~FetchTransport() override
    {
        for (auto& [id, transfer] : m_transfers)
            close(*transfer);
    }
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    RequestId start(HttpRequest request, std::function<void(HttpOutcome)> on_done) override
    {
        RequestId id = ++m_last_id;
        UrlCheck check = check_url(request.url);
        if (!check.allowed) {
            m_finished.push_back({ id, refused_outcome(check), std::move(on_done) });
            return id;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->owner = this;
        transfer->id = id;
        transfer->on_done = std::move(on_done);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(m_total_timeout.count());
        attr.onsuccess = &FetchTransport::ended;
        attr.onerror = &FetchTransport::ended;
        attr.userData = transfer.get();
        if (request.method == Method::post) {
            std::strcpy(attr.requestMethod, "POST");
            transfer->form_body = encode_form(request.form);
            attr.requestData = transfer->form_body.data();
            attr.requestDataSize = transfer->form_body.size();
            transfer->headers = { "Content-Type", "application/x-www-form-urlencoded" };
        } else {
            std::strcpy(attr.requestMethod, "GET");
        }
        if (!request.idempotency_key.empty()) {
            transfer->idempotency_key = std::move(request.idempotency_key);
            transfer->headers.insert(transfer->headers.end(), { "Idempotency-Key", transfer->idempotency_key.c_str() });
        }
        transfer->headers.push_back(nullptr);
        attr.requestHeaders = transfer->headers.data();
        Transfer& started = *transfer;
        m_transfers.emplace(id, std::move(transfer));
        started.fetch = emscripten_fetch(&attr, request.url.c_str());
        return id;
    }

    void cancel(RequestId id) override
    {
        if (auto found = m_transfers.find(id); found != m_transfers.end()) {
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            m_transfers.erase(found);
            close(*transfer);
            return;
        }
        std::erase_if(m_finished, [id](const Finished& finished) { return finished.id == id; });
    }

    void pump() override
    {
        // Callbacks may start requests that end at once; those wait for the next pump.
        std::size_t due = m_finished.size();
        while (due-- > 0 && !m_finished.empty()) {
            Finished finished = std::move(m_finished.front());
            m_finished.pop_front();
            finished.on_done(std::move(finished.outcome));
        }
    }

    std::size_t in_flight() const override { return m_transfers.size() + m_finished.size(); }

    // The page never blocks: the browser's own loop waits for the network.
    void wait(int) override { }

private:
    // Closing a fetch still in flight aborts it and calls its error handler at once; without its user data
    // that call does nothing.
    static void close(Transfer& transfer)
    {
        if (!transfer.fetch)
            return;
        transfer.fetch->userData = nullptr;
        emscripten_fetch_close(transfer.fetch);
        transfer.fetch = nullptr;
    }

    static void ended(emscripten_fetch_t* fetch)
    {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        if (!transfer)
            return;
        transfer->owner->finish(*transfer, fetch);
    }

    void finish(Transfer& transfer, emscripten_fetch_t* fetch)
    {
        HttpOutcome outcome;
        outcome.status = fetch->status;
        outcome.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        // The browser gives status 0 for every exchange that brought no reply: no connection, a time-out, or a
        // reply the page may not read. None of them is the service's refusal, and the browser does not say
        // whether the request went out, so the service may have acted on it.
        outcome.delivery = outcome.status == 0 ? Delivery::unanswered : Delivery::answered;
        if (outcome.status == 0)
            outcome.error = "No answer from the service";
        else if (outcome.status >= 400)
            outcome.error = "HTTP " + std::to_string(outcome.status);
        else
            outcome.succeeded = true;
        auto found = m_transfers.find(transfer.id);
        std::unique_ptr<Transfer> done = std::move(found->second);
        m_transfers.erase(found);
        close(*done);
        m_finished.push_back({ done->id, std::move(outcome), std::move(done->on_done) });
    }

    std::chrono::milliseconds m_total_timeout;
    RequestId m_last_id = 0;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> m_transfers;
    std::deque<Finished> m_finished;
};

}

std::unique_ptr<HttpTransport> make_fetch_transport(std::chrono::milliseconds total_timeout)
{
    return std::make_unique<FetchTransport>(total_timeout);
}

}
