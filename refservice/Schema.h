// The service's tables, created on first start of a store and brought up to date on every start.
#pragma once

#include "refservice/Database.h"

namespace refservice {

void create_schema(Database& database);

} // namespace refservice
