// The service's tables, created on first start of a data directory.
#pragma once

#include "refservice/Database.h"

namespace refservice {

void create_schema(Database& database);

} // namespace refservice
