// The service's tables, created on first start of a store and brought up to date on every start.
#pragma once

#include "refservice/Database.h"

namespace refservice {

void create_schema(Database& database);

// The same tables on PostgreSQL (refservice/PostgresSchema.cpp), where a store has no older forms to upgrade.
void create_postgres_schema(Transaction& tx);

} // namespace refservice
