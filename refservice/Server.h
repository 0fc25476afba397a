// The HTTP(S) front of the service: every endpoint under /api/, the payment page, and the QR pictures under
// the site root. Replies come from the endpoint handlers; this layer only turns requests into forms and
// failures into refusals, so that no request can reach a 5xx.
#pragma once

#include "refservice/Context.h"
#include "refservice/Tls.h"

#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace refservice {

extern const char* const service_version;

// How every connection is served (threads, time-outs, socket options); the benchmark's bare handler uses the
// same, so that only the handlers differ. listen_socket is where the listening socket is noted for the bind.
void apply_connection_settings(httplib::Server& http, int& listen_socket);
// Binds as Server::bind does.
int bind_listener(httplib::Server& http, int& listen_socket, const std::string& host, int port);

class Server {
public:
    Server(Context& context, const std::optional<CertificateFiles>& tls);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the listening socket; port 0 picks a free one. Returns the port; throws with the reason when the
    // address cannot be bound (a port in use is never shared).
    int bind(const std::string& host, int port);
    // Serves until stop() is called from another thread.
    void run();
    void stop();

private:
    void add_routes();

    Context& m_context;
    std::unique_ptr<httplib::Server> m_http;
    int m_listen_socket = -1;
};

} // namespace refservice
