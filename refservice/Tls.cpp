// Certificate generation with OpenSSL. The certificate is its own CA (basic constraints CA:TRUE), so a client
// that trusts this one file verifies the service like any other.
#include "refservice/Tls.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace refservice {
namespace {

// Counted from the moment of creation: 825 × 86400 is 71,280,000 seconds, which fits even a 32-bit
// long.
constexpr long valid_days = 825;

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("cannot make the certificate: ") + what);
}

// The certificate is passed as both issuer and subject because it signs itself. With no
// configuration database set, a value has to be complete in itself and cannot refer to a section
// elsewhere.
void add_extension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || !X509_add_ext(certificate, extension, -1))
        fail("extension");
    // X509_add_ext stores its own copy, so this one is released here.
    X509_EXTENSION_free(extension);
}

// Writes beside the target and renames over it, so a reader finds either no new file or a complete
// one.
void write_pem(const std::filesystem::path& path, mode_t mode, int (*write)(FILE*, void*), void* object)
{
    const std::filesystem::path temporary = path.string() + ".new";
    // The tight mask makes the file private from its creation, not just from the chmod. The mask
    // belongs to the whole process, so it is put back at once.
    const mode_t old_mask = umask(0077);
    FILE* file = std::fopen(temporary.c_str(), "w");
    umask(old_mask);
    if (!file)
        fail("cannot write the files");
    const bool written = write(file, object) == 1;
    // Buffered data may reach the disk only on closing, so a full disk can show up here. The file
    // is closed even when writing failed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        fail("cannot write the files");
    chmod(temporary.c_str(), mode);
    std::filesystem::rename(temporary, path);
}

} // namespace

CertificateFiles ensure_certificate(const std::filesystem::path& data_dir)
{
    CertificateFiles files { data_dir / "tls-certificate.pem", data_dir / "tls-key.pem" };
    // One file alone is not enough: key and certificate must match, so both are made again.
    if (std::filesystem::exists(files.certificate) && std::filesystem::exists(files.key))
        return files;

    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key)
        fail("key");
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!certificate)
        fail("certificate");
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit turns 0xF3 into 0x73, for example, and keeps the encoded serial within
    // 16 bytes.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Starting an hour back lets a client whose clock is slightly behind accept the new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), valid_days * 86400);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("matka-service localhost"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    add_extension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_extension(certificate.get(), NID_ext_key_usage, "serverAuth");
    // Clients compare the address they connect to with this list, so another host name or address
    // fails verification.
    add_extension(certificate.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    add_extension(certificate.get(), NID_subject_key_identifier, "hash");
    // The signature covers all fields and extensions, so nothing may be changed after it.
    if (!X509_sign(certificate.get(), key.get(), EVP_sha256()))
        fail("signature");

    write_pem(
        files.key, 0600,
        [](FILE* file, void* object) {
            // A null cipher leaves the PEM without a passphrase, so the server can load it
            // unattended.
            return PEM_write_PrivateKey(file, static_cast<EVP_PKEY*>(object), nullptr, nullptr, 0, nullptr, nullptr);
        },
        key.get());
    write_pem(
        files.certificate, 0644,
        [](FILE* file, void* object) { return PEM_write_X509(file, static_cast<X509*>(object)); }, certificate.get());
    return files;
}

} // namespace refservice
