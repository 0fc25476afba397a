// The web client's built files, served at /play/ on the API's own origin: each under the page's policy, in the
// compressed copy the build made for the coding the browser takes, and with validators, so that a browser asks
// again only with a conditional request, and a content-hashed file never.
#pragma once

#include <filesystem>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

namespace refservice {

// The policy every file of the page is sent under: only the page's own scripts, WebAssembly, worker and
// manifest, requests only to its own origin, framed by none.
extern const char* const web_page_policy;

// Answers a GET or HEAD of `name`, the path below /play/ ("" is the page itself), from `folder`. A name that
// leaves the folder, names a hidden file or one of the compressed copies, or names no file, is 404.
void serve_web_file(const std::filesystem::path& folder, std::string name, const httplib::Request& request,
    httplib::Response& response);

} // namespace refservice
