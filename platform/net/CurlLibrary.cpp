/*
 * Opens libcurl with dlopen, fills a table of function pointers from it by symbol name, then runs
 * curl's global set-up, all inside the first call of curl_library(). Later calls return that same
 * table, a failed one included, so a failed load is not tried again. Callers must check loaded
 * before they use a pointer; when it is false, error holds the reason.
 */
#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

namespace platform::net {

namespace {

// Function is deduced from the table's field, so the cast gives the symbol the signature that
// curl's header declares. An error already noted is kept, so one missing name is reported even
// when several are.
template<typename Function>
bool bind(void* handle, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function && error.empty())
        error = std::string("libcurl has no ") + name;
    return function != nullptr;
}

CurlLibrary load()
{
    CurlLibrary lib;
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lib.error = std::string("cannot load libcurl: ") + (why ? why : "unknown reason");
        return lib;
    }
    std::string& e = lib.error;
    // The single & makes every bind run; && would stop at the first miss and leave the remaining
    // pointers unset.
    bool all = bind(handle, "curl_global_init", lib.global_init, e) & bind(handle, "curl_easy_init", lib.easy_init, e)
        & bind(handle, "curl_easy_reset", lib.easy_reset, e) & bind(handle, "curl_easy_cleanup", lib.easy_cleanup, e)
        & bind(handle, "curl_easy_setopt", lib.easy_setopt, e) & bind(handle, "curl_easy_getinfo", lib.easy_getinfo, e)
        & bind(handle, "curl_easy_strerror", lib.easy_strerror, e) & bind(handle, "curl_multi_init", lib.multi_init, e)
        & bind(handle, "curl_multi_cleanup", lib.multi_cleanup, e)
        & bind(handle, "curl_multi_add_handle", lib.multi_add_handle, e)
        & bind(handle, "curl_multi_remove_handle", lib.multi_remove_handle, e)
        & bind(handle, "curl_multi_perform", lib.multi_perform, e) & bind(handle, "curl_multi_poll", lib.multi_poll, e)
        & bind(handle, "curl_multi_info_read", lib.multi_info_read, e)
        & bind(handle, "curl_multi_strerror", lib.multi_strerror, e)
        & bind(handle, "curl_slist_append", lib.slist_append, e)
        & bind(handle, "curl_slist_free_all", lib.slist_free_all, e) & bind(handle, "curl_url", lib.url, e)
        & bind(handle, "curl_url_cleanup", lib.url_cleanup, e) & bind(handle, "curl_url_set", lib.url_set, e)
        & bind(handle, "curl_url_get", lib.url_get, e) & bind(handle, "curl_url_strerror", lib.url_strerror, e)
        & bind(handle, "curl_free", lib.free, e);
    if (!all)
        return lib;
    // This has to wait until all names are bound, since both global_init and easy_strerror are
    // called through the table.
    if (CURLcode rc = lib.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        lib.error = std::string("cannot set up libcurl: ") + lib.easy_strerror(rc);
        return lib;
    }
    lib.loaded = true;
    return lib;
}

}

const CurlLibrary& curl_library()
{
    // Loaded once and kept for the life of the program; the frame thread is the only caller.
    static const CurlLibrary library = load();
    return library;
}

}
