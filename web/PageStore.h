// The preference store of the page: a SQLite file in the browser's IndexedDB (emscripten's IDBFS). The file is
// read from IndexedDB into memory once before the client starts, and copied back after every save, so that a
// save survives a reload and a closed tab.
#pragma once

#include "platform/store/PreferenceStore.h"

#include <functional>
#include <memory>

namespace web {

// Brings the stored folder into memory, then runs ready (later, from the browser's loop).
void load_store_folder(std::function<void()> ready);

// Opens the store in that folder, each save followed by a copy to IndexedDB. Throws as PreferenceStore::open does.
std::unique_ptr<platform::PreferenceStore> open_page_store();

}
