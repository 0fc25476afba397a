// IDBFS under the store's folder: FS.syncfs(true) fills memory from IndexedDB, FS.syncfs(false) writes it back.
#include "web/PageStore.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace web {

namespace {

const char* const folder = "/data";

std::function<void()>& pending_ready()
{
    static std::function<void()> ready;
    return ready;
}

// A copy asked for while one runs is made after it, so that the last save is always the one kept.
EM_JS(void, copy_folder_out, (), {
    if (Module.matkaCopying) {
        Module.matkaCopyAgain = true;
        return;
    }
    Module.matkaCopying = true;
    const copy = function()
    {
        FS.syncfs(
            false, function(e) {
                if (e)
                    console.warn("matka: the store could not be written to IndexedDB: " + e);
                if (Module.matkaCopyAgain) {
                    Module.matkaCopyAgain = false;
                    copy();
                } else {
                    Module.matkaCopying = false;
                }
            });
    };
    copy();
});

EM_JS(void, copy_folder_in, (const char* path), {
    const dir = UTF8ToString(path);
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(
        true, function(e) {
            if (e)
                console.warn("matka: the store could not be read from IndexedDB: " + e);
            _matka_store_ready();
        });
});

}

}

extern "C" EMSCRIPTEN_KEEPALIVE void matka_store_ready()
{
    std::function<void()> ready = std::move(web::pending_ready());
    if (ready)
        ready();
}

namespace web {

void load_store_folder(std::function<void()> ready)
{
    pending_ready() = std::move(ready);
    copy_folder_in(folder);
}

std::unique_ptr<platform::PreferenceStore> open_page_store()
{
    auto store = platform::PreferenceStore::open(std::string(folder) + "/prefs.sqlite3");
    store->on_saved([] { copy_folder_out(); });
    return store;
}

}
