// A throw-away TLS identity for loopback servers in tests: a fresh key and a self-signed certificate whose
// subject names are the given DNS names and IP addresses, written as PEM files.
//
//     test_support::TestCertificate identity(dir.path(), { "localhost" }, { "127.0.0.1" });
//     httplib::SSLServer server(identity.cert_file().c_str(), identity.key_file().c_str());
//     CurlOptions { .ca_file = identity.cert_file() }   // the client trusts exactly this certificate
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class TestCertificate {
public:
    // Throws std::runtime_error when the key or the certificate cannot be made or written.
    TestCertificate(const std::filesystem::path& dir, const std::vector<std::string>& dns_names,
        const std::vector<std::string>& ip_addresses);

    const std::string& cert_file() const { return m_cert_file; }
    const std::string& key_file() const { return m_key_file; }

private:
    std::string m_cert_file;
    std::string m_key_file;
};

}
