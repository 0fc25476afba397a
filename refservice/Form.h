// The fields of one request: URL-encoded pairs read from the body (or the query of a GET), with typed getters
// that refuse what the endpoint cannot accept.
#pragma once

#include "refservice/PlayerText.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace refservice {

// Thrown by endpoint code to answer with status 0 and this message; the transaction around it rolls back.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Form {
public:
    // Pairs as sent, percent-decoding applied; a malformed escape is refused. `client` names where the request
    // came from, for the limits counted per client address.
    static Form parse(std::string_view encoded, std::string client = {});

    bool has(std::string_view name) const;
    // Refuses a field outside `allowed`, and any field sent twice.
    void only(const std::vector<std::string>& allowed) const;

    const std::string& client() const { return m_client; }

    // The first value of the field, valid UTF-8 with no control or bidirectional formatting characters, at most
    // max_bytes long.
    std::string text(std::string_view name, std::size_t max_bytes) const;
    // Like text, but an absent field reads as empty text.
    std::string optional_text(std::string_view name, std::size_t max_bytes) const;
    // A decimal 32-bit integer.
    std::int32_t integer(std::string_view name) const;
    // An amount in paise (see parse_paise).
    std::int64_t paise(std::string_view name) const;
    // The raw value, UTF-8 checked but allowing any characters (the JSON bet list).
    std::string raw(std::string_view name, std::size_t max_bytes) const;

    // Where the request was sent and its Idempotency-Key header (empty without one): what a request that must
    // take effect once is recognised by.
    void set_request(std::string endpoint, std::string idempotency_key);
    const std::string& endpoint() const { return m_endpoint; }
    const std::string& idempotency_key() const { return m_idempotency_key; }

private:
    const std::string* find(std::string_view name) const;
    const std::string& required(std::string_view name) const;

    std::vector<std::pair<std::string, std::string>> m_fields;
    std::string m_client;
    std::string m_endpoint;
    std::string m_idempotency_key;
};

} // namespace refservice
