// Self-signed certificates for loopback TLS servers in tests.
#include "tests/support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

// Makes a P-256 key and a certificate signed with that same key, then writes both as PEM files
// into the given directory. The deleters tie each OpenSSL object and file to a unique_ptr, so a
// failed check(), which throws, still releases what was already made. The certificate's fields and
// extensions must be complete before it is signed.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct ExtensionDeleter {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// Subject and issuer in the context are the same certificate, because it is self-signed.
// X509_add_ext stores a copy, so the extension made here is still freed by its own pointer.
void add_extension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionDeleter> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    check(extension != nullptr, "extension");
    check(X509_add_ext(cert, extension.get(), -1) == 1, "add extension");
}

std::unique_ptr<std::FILE, FileCloser> open_for_writing(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    check(file != nullptr, "cannot write the PEM file");
    return file;
}

}

TestCertificate::TestCertificate(const std::filesystem::path& dir, const std::vector<std::string>& dns_names,
    const std::vector<std::string>& ip_addresses)
    : m_cert_file((dir / "cert.pem").string()), m_key_file((dir / "key.pem").string())
{
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");

    std::unique_ptr<X509, CertDeleter> cert(X509_new());
    check(cert != nullptr, "certificate");
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour ago until a day from now, which leaves room for small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("matka test"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);

    std::string alt_names;
    for (auto& dns : dns_names)
        alt_names += (alt_names.empty() ? "" : ",") + ("DNS:" + dns);
    for (auto& ip : ip_addresses)
        alt_names += (alt_names.empty() ? "" : ",") + ("IP:" + ip);
    if (!alt_names.empty())
        add_extension(cert.get(), NID_subject_alt_name, alt_names);
    add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    // X509_sign returns the signature's size, not 1, hence the comparison with 0.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

    auto cert_out = open_for_writing(m_cert_file);
    check(PEM_write_X509(cert_out.get(), cert.get()) == 1, "writing the certificate");
    auto key_out = open_for_writing(m_key_file);
    // The null cipher writes the key unencrypted, so a server can load it without a passphrase.
    check(
        PEM_write_PrivateKey(key_out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing the key");
}

}
