// The self-signed certificate for serving HTTPS on loopback: made on first start, kept in the data directory,
// and usable by the client as its CA file.
#pragma once

#include <filesystem>

namespace refservice {

struct CertificateFiles {
    std::filesystem::path certificate; // PEM, readable by the client as its CA file
    std::filesystem::path key;         // PEM private key, mode 0600
};

// Returns the files in `data_dir`, making a new P-256 key and certificate for localhost, 127.0.0.1 and ::1
// when they are missing.
CertificateFiles ensure_certificate(const std::filesystem::path& data_dir);

} // namespace refservice
