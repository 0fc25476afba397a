// Fuzzes redaction: it must never fault, must leave secret-free text alone, and must hide a planted secret.
#include "platform/log/Redact.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view secret = "Qz9SECRETq7";

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool mentions_key(std::string_view text)
{
    return text.find("vertoken") != std::string_view::npos || text.find("TokenOpt") != std::string_view::npos;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string output = platform::log::redact_secrets(input);
    if (!mentions_key(input))
        check(output == input);

    if (input.find(secret) != std::string_view::npos)
        return 0;

    // Plant a well-formed field in the middle of the input. An odd run of backslashes before it would escape
    // its quote, so a space ends such a run.
    std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::string text(input.substr(0, cut));
    std::size_t backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\')
        ++backslashes;
    if (backslashes % 2 == 1)
        text += ' ';
    text += size % 2 == 0 ? "\"vertoken\"" : "\"TokenOpt\"";
    text += ":\"";
    text += secret;
    text += '"';
    text += input.substr(cut);
    check(platform::log::redact_secrets(text).find(secret) == std::string::npos);
    return 0;
}
