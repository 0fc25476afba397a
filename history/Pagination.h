// Pagination: the paging block beside the rows of every paged history reply.
#pragma once

#include "platform/json/Record.h"

#include <cstdint>

struct Pagination {
    std::int32_t current_page = 0;  // the page the reply holds
    std::int32_t total_pages = 0;   // how many pages there are; the only field the lists use
    std::int32_t total_records = 0; // how many records all pages hold
};
MATKA_RECORD(Pagination, current_page, total_pages, total_records)
