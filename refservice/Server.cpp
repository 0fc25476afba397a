// Routing and the safety net around the handlers.
#include "refservice/Server.h"

#include "refservice/ConnectionThreads.h"
#include "refservice/Endpoints.h"
#include "refservice/Gateway.h"
#include "refservice/Log.h"
#include "refservice/QrPicture.h"
#include "refservice/WebFiles.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace refservice {

const char* const service_version = MATKA_SERVICE_VERSION;

namespace {

// Eight times the largest value a field may hold (the bet list, escaped as the form sends it, is about three
// times its text), so an oversized field meets its own refusal before this limit.
constexpr std::size_t body_limit = 2 * 1024 * 1024;
// Connections served at once; more wait for a thread. Far above what a phone client or the tests open, and above
// what stalled clients hold before the time limits let them go, so that others are still served at once.
constexpr std::size_t connection_threads = 2048;
// A client silent this long while sending a request, or idle this long between requests, is let go.
constexpr int read_timeout_seconds = 5;
constexpr int keep_alive_seconds = 5;

// When the request on this thread started being handled, for the access log.
thread_local std::optional<std::chrono::steady_clock::time_point> t_request_start;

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

// The client address the limits count by. An IPv6 host is given a whole /64 network, so an address is counted
// by its network: one host can take any address of it.
std::string client_of(const httplib::Request& request)
{
    in6_addr address {};
    if (inet_pton(AF_INET6, request.remote_addr.c_str(), &address) != 1 || IN6_IS_ADDR_V4MAPPED(&address))
        return request.remote_addr;
    std::fill(address.s6_addr + 8, address.s6_addr + 16, 0);
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &address, text, sizeof text);
    return std::string(text) + "/64";
}

Json answer(Context& context, const Endpoint& endpoint, const httplib::Request& request, const std::string& fields,
    std::string idempotency_key = "")
{
    try {
        Form form = Form::parse(fields, client_of(request));
        form.only(endpoint.fields);
        form.set_request(endpoint.name, std::move(idempotency_key));
        return endpoint.handler(context, form);
    } catch (const Refusal& refused) {
        return refusal(endpoint.shape, refused.what());
    } catch (const std::exception& failure) {
        log::error(endpoint.name + " failed: " + failure.what());
        return refusal(endpoint.shape, "The service could not complete this request. Please try again");
    }
}

// A request's body up to the body limit, however it is framed: the library holds the bodies it reads itself to
// that limit, but hands a chunked one to a reader such as this one whole. Past the limit the reply is 413 and the
// rest is never read.
std::optional<std::string> read_body(const httplib::ContentReader& content, httplib::Response& response)
{
    std::string body;
    bool too_large = false;
    const bool whole = content([&](const char* data, std::size_t size) {
        too_large = size > body_limit - body.size();
        if (!too_large)
            body.append(data, size);
        return !too_large;
    });
    if (too_large) {
        response.status = 413;
        response.set_header("Connection", "close");
    }
    if (!whole)
        return std::nullopt;
    return body;
}

// One line per request: method, path (never the query, which may hold a token), status and time taken. Form
// values are in the body, which is never logged.
void log_request(const httplib::Request& request, const httplib::Response& response)
{
    if (log::quiet())
        return;
    char took[32] = "-";
    if (t_request_start) {
        const double ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *t_request_start).count();
        std::snprintf(took, sizeof took, "%.1f ms", ms);
        t_request_start.reset();
    }
    log::info(request.method + " " + request.path + " " + std::to_string(response.status) + " " + took);
}

// The library does not say why a bind failed; binding the same address again here tells the reason.
std::string bind_failure(const std::string& host, int port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int failed = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); failed != 0)
        return gai_strerror(failed);
    std::string reason = "the address cannot be bound";
    const int socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (socket < 0) {
        reason = std::strerror(errno);
    } else {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(socket, found->ai_addr, found->ai_addrlen) != 0)
            reason = std::strerror(errno);
        ::close(socket);
    }
    freeaddrinfo(found);
    return reason;
}

} // namespace

void apply_connection_settings(httplib::Server& http, int& listen_socket)
{
    http.new_task_queue = [] { return new ConnectionThreads(connection_threads); };
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(keep_alive_seconds);
    http.set_tcp_nodelay(true);
    http.set_read_timeout(read_timeout_seconds);
    http.set_write_timeout(10);
    // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which lets a second service share the
    // port and take requests meant for this one.
    http.set_socket_options([&listen_socket](int socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        listen_socket = socket;
    });
}

int bind_listener(httplib::Server& http, int& listen_socket, const std::string& host, int port)
{
    const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        throw std::runtime_error(
            "cannot listen on " + host + ":" + std::to_string(port) + ": " + bind_failure(host, port));
    // The library listens with a queue of 5, so connections opened together beyond that are dropped and their
    // clients retry a second later. Listening again on the bound socket lengthens the queue.
    if (::listen(listen_socket, SOMAXCONN) != 0)
        throw std::runtime_error(std::string("cannot lengthen the listen queue: ") + std::strerror(errno));
    return bound;
}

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
    apply_connection_settings(*m_http, m_listen_socket);
    m_http->set_payload_max_length(body_limit);
    m_http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_request_start = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_http->set_logger(
        [](const httplib::Request& request, const httplib::Response& response) { log_request(request, response); });
    add_routes();
}

Server::~Server() = default;

void Server::add_routes()
{
    for (const Endpoint& endpoint : endpoints()) {
        const std::string pattern = pattern_of("/api/" + endpoint.name);
        if (endpoint.method == Method::get) {
            m_http->Get(pattern, [this, &endpoint](const httplib::Request& request, httplib::Response& response) {
                send_json(response, answer(m_context, endpoint, request, query_of(request)));
            });
            continue;
        }
        // The body is read here rather than by the library, which refuses form bodies over 8 KiB.
        m_http->Post(pattern,
            [this, &endpoint](
                const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& content) {
                if (const auto body = read_body(content, response))
                    send_json(response,
                        answer(m_context, endpoint, request, *body, request.get_header_value("Idempotency-Key")));
            });
    }
    if (!m_context.settings.web_dir.empty()) {
        if (!std::filesystem::is_directory(m_context.settings.web_dir))
            throw std::runtime_error("no folder of the web client at " + m_context.settings.web_dir.string());
        m_http->Get("/play/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            serve_web_file(m_context.settings.web_dir, request.matches[1].str(), request, response);
        });
    }
    m_http->Get("/health", [this](const httplib::Request&, httplib::Response& response) {
        m_context.database.read([](Transaction& tx) { tx.integer("SELECT COUNT(*) FROM markets"); });
        send_json(response, Json { { "status", "ok" }, { "version", service_version } });
    });
    m_http->Get(
        pattern_of("/api/getway/index.php"), [this](const httplib::Request& request, httplib::Response& response) {
            send_page(request, response, payment_page(m_context, query_of(request)));
        });
    m_http->Post(pattern_of("/api/getway/index.php"),
        [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& content) {
            if (const auto body = read_body(content, response))
                send_page(request, response, pay(m_context, *body));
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
    // Any other path or method: the library would read a chunked body whole before answering 404, so the body is
    // read here, to the limit.
    const auto unknown
        = [](const httplib::Request&, httplib::Response& response, const httplib::ContentReader& content) {
              if (read_body(content, response))
                  response.status = 404;
          };
    m_http->Post(".*", unknown);
    m_http->Put(".*", unknown);
    m_http->Patch(".*", unknown);
    m_http->Delete(".*", unknown);
    m_http->set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
        log::error("unexpected failure on " + request.path);
        response.status = 400;
        response.set_content("The request could not be handled\n", "text/plain; charset=utf-8");
    });
}

int Server::bind(const std::string& host, int port)
{
    return bind_listener(*m_http, m_listen_socket, host, port);
}

void Server::run()
{
    m_http->listen_after_bind();
}

void Server::stop()
{
    m_http->stop();
}

} // namespace refservice
