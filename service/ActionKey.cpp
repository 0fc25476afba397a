// Action keys.
#include "service/ActionKey.h"

#include <array>
#include <cstdint>
#include <random>

namespace service {

namespace {

// A version 4 UUID, the usual form of an Idempotency-Key, from the system's random source.
std::string random_key()
{
    std::random_device source;
    std::array<std::uint8_t, 16> bytes {};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            key += '-';
        key += digits[bytes[i] >> 4];
        key += digits[bytes[i] & 0x0F];
    }
    return key;
}

}

const std::string& ActionKey::key_for(std::string_view endpoint, const Form& form)
{
    if (m_key.empty() || endpoint != m_endpoint || form != m_form) {
        m_key = random_key();
        m_endpoint = endpoint;
        m_form = form;
    }
    return m_key;
}

void ActionKey::settle()
{
    m_key.clear();
}

Request post_once(std::string_view endpoint, Form form, ActionKey& action)
{
    std::string key = action.key_for(endpoint, form);
    return Request({ platform::net::Method::post, AppUrl + std::string(endpoint), std::move(form), std::move(key) });
}

}
