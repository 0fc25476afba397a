// Routing and the safety net around the handlers.
#include "refservice/Server.h"

#include "refservice/Endpoints.h"
#include "refservice/Gateway.h"
#include "refservice/Log.h"
#include "refservice/QrPicture.h"

#include <httplib.h>

#include <stdexcept>

namespace refservice {
namespace {

// Twice the largest value a field may hold, so an oversized field meets its own refusal before this limit.
constexpr std::size_t body_limit = 2 * 1024 * 1024;
constexpr std::size_t worker_threads = 16;

std::string pattern_of(const std::string& path)
{
    std::string pattern;
    for (char c : path) {
        if (c == '.')
            pattern += "\\.";
        else
            pattern += c;
    }
    return pattern;
}

std::string query_of(const httplib::Request& request)
{
    const std::size_t mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

void send_json(httplib::Response& response, const Json& reply)
{
    response.set_content(reply.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void send_page(const httplib::Request& request, httplib::Response& response, const WebPage& page)
{
    response.status = page.status;
    response.set_header("Cache-Control", "no-store");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    response.set_header("X-Content-Type-Options", "nosniff");
    if (request.ssl)
        response.set_header("Strict-Transport-Security", "max-age=31536000");
    if (!page.location.empty())
        response.set_header("Location", page.location);
    response.set_content(page.html, "text/html; charset=utf-8");
}

Json answer(Context& context, const Endpoint& endpoint, const httplib::Request& request)
{
    try {
        const Form form = Form::parse(endpoint.method == Method::get ? query_of(request) : request.body);
        form.only(endpoint.fields);
        return endpoint.handler(context, form);
    } catch (const Refusal& refused) {
        return refusal(endpoint.shape, refused.what());
    } catch (const std::exception& failure) {
        log::error(endpoint.name + " failed: " + failure.what());
        return refusal(endpoint.shape, "The service could not complete this request. Please try again");
    }
}

} // namespace

Server::Server(Context& context, const std::optional<CertificateFiles>& tls) : m_context(context)
{
    if (tls) {
        auto secure = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
        if (!secure->is_valid())
            throw std::runtime_error("the TLS certificate or key in the data directory cannot be used");
        m_http = std::move(secure);
    } else {
        m_http = std::make_unique<httplib::Server>();
    }
    m_http->new_task_queue = [] { return new httplib::ThreadPool(worker_threads); };
    m_http->set_payload_max_length(body_limit);
    m_http->set_keep_alive_max_count(1000);
    m_http->set_tcp_nodelay(true);
    m_http->set_read_timeout(10);
    m_http->set_write_timeout(10);
    add_routes();
}

Server::~Server() = default;

void Server::add_routes()
{
    for (const Endpoint& endpoint : endpoints()) {
        auto handler = [this, &endpoint](const httplib::Request& request, httplib::Response& response) {
            send_json(response, answer(m_context, endpoint, request));
        };
        const std::string pattern = pattern_of("/api/" + endpoint.name);
        if (endpoint.method == Method::get)
            m_http->Get(pattern, handler);
        else
            m_http->Post(pattern, handler);
    }
    m_http->Get(pattern_of("/api/getway/index.php"), [this](const httplib::Request& request, httplib::Response& response) {
        send_page(request, response, payment_page(m_context, query_of(request)));
    });
    m_http->Post(pattern_of("/api/getway/index.php"), [this](const httplib::Request& request, httplib::Response& response) {
        send_page(request, response, pay(m_context, request.body));
    });
    m_http->Get(R"(/upi/(\d{1,9})\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        const std::int64_t id = std::stoll(request.matches[1].str());
        std::string link;
        m_context.database.read([&](Transaction& tx) {
            auto statement = tx.query("SELECT upi_id, payee FROM upi_records WHERE id = ?", id);
            if (statement.step())
                link = upi_link(statement.text(0), statement.text(1));
        });
        if (link.empty()) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "max-age=300");
        response.set_content(qr_png(link), "image/png");
    });
    m_http->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("matka-service: the API is under /api/\n", "text/plain; charset=utf-8");
    });
    m_http->set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
        log::error("unexpected failure on " + request.path);
        response.status = 400;
        response.set_content("The request could not be handled\n", "text/plain; charset=utf-8");
    });
}

int Server::bind(const std::string& host, int port)
{
    if (port == 0)
        return m_http->bind_to_any_port(host);
    return m_http->bind_to_port(host, port) ? port : -1;
}

void Server::run() { m_http->listen_after_bind(); }

void Server::stop() { m_http->stop(); }

} // namespace refservice
