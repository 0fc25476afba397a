// Giving back the resident pages of a library's code once it has done its work for a while.
#pragma once

namespace platform {

// Unmaps the read-only pages (code and constants) of the loaded object that holds this address from the process;
// they stay in the page cache and come back at the next call into them. A library used now and then (the store's
// SQLite, FreeType while the atlas is built) keeps every 64 KiB block it touched resident otherwise. Writable
// segments are never touched. False when no loaded object holds the address.
bool release_code_pages(const void* address);

}
