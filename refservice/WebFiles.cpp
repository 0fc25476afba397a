// Serving the web client's files: the coding, the validators and the caching of each reply.
#include "refservice/WebFiles.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace refservice {

const char* const web_page_policy
    = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; manifest-src 'self'; "
      "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

namespace {

// The compressed copies the build writes beside a file, in the order they are preferred: brotli is the smaller.
constexpr std::string_view codings[] = { "br", "gzip" };

std::string_view copy_suffix(std::string_view coding)
{
    return coding == "br" ? ".br" : ".gz";
}

struct FileType {
    std::string_view extension;
    const char* type;
};

constexpr FileType file_types[] = {
    { ".html", "text/html; charset=utf-8" },
    { ".css", "text/css; charset=utf-8" },
    { ".js", "text/javascript; charset=utf-8" },
    { ".wasm", "application/wasm" },
    { ".webmanifest", "application/manifest+json" },
    { ".png", "image/png" },
};

const char* type_of(std::string_view name)
{
    for (const FileType& entry : file_types) {
        if (name.ends_with(entry.extension))
            return entry.type;
    }
    return "application/octet-stream";
}

// Only plain names below the folder: no part empty, none starting with a dot (which rules out "..", hidden files
// and the folder's own "."), no character outside the build's own names, and none of the compressed copies.
bool servable(std::string_view name)
{
    if (name.ends_with(".gz") || name.ends_with(".br"))
        return false;
    std::size_t part_start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (i == part_start || name[part_start] == '.')
                return false;
            part_start = i + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// A build names its script, WebAssembly and data by their content ("matka.0123456789abcdef.wasm"): such a name
// never stands for other bytes, so the browser may keep it for good.
bool content_named(std::string_view name)
{
    const std::size_t extension = name.rfind('.');
    for (std::size_t dot = name.find('.'); dot < extension; dot = name.find('.', dot + 1)) {
        const std::string_view part = name.substr(dot + 1, name.find('.', dot + 1) - dot - 1);
        if (part.size() >= 16
            && std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return true;
    }
    return false;
}

struct FileState {
    std::filesystem::path path;
    long long size = 0;
    timespec modified {};
};

// The state of a regular file, which is never a link: none leads out of the folder.
std::optional<FileState> state_of(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileState { path, static_cast<long long>(info.st_size), info.st_mtim };
}

bool not_older(const timespec& a, const timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Each comma-separated item of a header, trimmed.
template<typename Visit>
void for_each_item(const std::string& header, Visit visit)
{
    std::size_t start = 0;
    while (start <= header.size()) {
        const std::size_t end = std::min(header.find(',', start), header.size());
        visit(trimmed(std::string_view(header).substr(start, end - start)));
        start = end + 1;
    }
}

// Whether Accept-Encoding takes the coding: named, or covered by "*", and not with a weight of 0.
bool accepts(const std::string& accept_encoding, std::string_view coding)
{
    bool named = false;
    bool taken = false;
    bool any = false;
    for_each_item(accept_encoding, [&](const std::string& item) {
        const std::size_t semicolon = item.find(';');
        std::string name = trimmed(std::string_view(item).substr(0, semicolon));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        bool weighted_zero = false;
        if (semicolon != std::string::npos) {
            const std::string parameter = trimmed(std::string_view(item).substr(semicolon + 1));
            if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
                weighted_zero = std::strtod(parameter.c_str() + 2, nullptr) <= 0;
        }
        if (name == coding) {
            named = true;
            taken = !weighted_zero;
        } else if (name == "*") {
            any = !weighted_zero;
        }
    });
    return named ? taken : any;
}

std::string http_date(time_t when)
{
    std::tm parts {};
    gmtime_r(&when, &parts);
    char text[40] = "";
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

std::optional<time_t> parse_http_date(const std::string& text)
{
    std::tm parts {};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    if (end == nullptr || *end != '\0')
        return std::nullopt;
    return timegm(&parts);
}

// A tag for these very bytes: their size and time, and the coding, since each coding is other bytes.
std::string entity_tag(const FileState& sent, std::string_view coding)
{
    char text[64] = "";
    std::snprintf(text, sizeof text, "\"%llx-%llx%s%.*s\"", sent.size,
        static_cast<long long>(sent.modified.tv_sec) * 1'000'000'000LL + sent.modified.tv_nsec,
        coding.empty() ? "" : "-", static_cast<int>(coding.size()), coding.data());
    return text;
}

// Whether the browser's copy is still these bytes: If-None-Match when it sends one, else If-Modified-Since.
bool still_current(const httplib::Request& request, const std::string& tag, time_t modified)
{
    if (request.has_header("If-None-Match")) {
        bool matched = false;
        for_each_item(request.get_header_value("If-None-Match"), [&](const std::string& item) {
            matched = matched || item == "*" || item == tag || (item.starts_with("W/") && item.substr(2) == tag);
        });
        return matched;
    }
    if (request.has_header("If-Modified-Since")) {
        const auto since = parse_http_date(request.get_header_value("If-Modified-Since"));
        return since && modified <= *since;
    }
    return false;
}

std::optional<std::string> contents_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

void serve_web_file(
    const std::filesystem::path& folder, std::string name, const httplib::Request& request, httplib::Response& response)
{
    if (name.empty())
        name = "index.html";
    const std::optional<FileState> file = servable(name) ? state_of(folder / name) : std::nullopt;
    if (!file) {
        response.status = 404;
        return;
    }

    // The smallest copy the browser takes; a copy older than its file is left from an earlier build.
    FileState sent = *file;
    std::string_view coding;
    for (std::string_view candidate : codings) {
        if (!accepts(request.get_header_value("Accept-Encoding"), candidate))
            continue;
        auto copy = state_of(file->path.string() + std::string(copy_suffix(candidate)));
        if (copy && not_older(copy->modified, file->modified)) {
            sent = *copy;
            coding = candidate;
            break;
        }
    }

    const std::string tag = entity_tag(sent, coding);
    response.set_header("Content-Security-Policy", web_page_policy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    if (request.ssl)
        response.set_header("Strict-Transport-Security", "max-age=31536000");
    response.set_header("Vary", "Accept-Encoding");
    response.set_header("ETag", tag);
    response.set_header("Last-Modified", http_date(file->modified.tv_sec));
    response.set_header("Cache-Control", content_named(name) ? "public, max-age=31536000, immutable" : "no-cache");
    if (still_current(request, tag, file->modified.tv_sec)) {
        response.status = 304;
        return;
    }

    auto bytes = contents_of(sent.path);
    if (!bytes) {
        response.status = 404;
        return;
    }
    if (!coding.empty())
        response.set_header("Content-Encoding", std::string(coding));
    // A provider of known length: the library compresses only bodies set whole or sent in chunks, so these bytes,
    // compressed already where they are a copy, go out as they are.
    auto body = std::make_shared<std::string>(std::move(*bytes));
    response.set_content_provider(
        body->size(), type_of(name), [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, length);
        });
}

} // namespace refservice
