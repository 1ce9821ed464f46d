#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "office/store/sql_database.h"

// The office's schema as a list of numbered steps. A database records the steps it has had in
// schema_version; opening it runs the missing ones in order, each in its own transaction, so a step cut
// short leaves the database as it was before that step.
namespace office {

struct Migration {
    int version;
    std::vector<std::string> statements;  // with the dialect tokens {id} and {bytes}
};

// Every step, oldest first.
const std::vector<Migration>& Migrations();
// The newest version this program knows.
int SchemaVersion();

// The statement as the dialect spells it: {id} is the key that numbers itself, {bytes} a column of bytes.
std::string InDialect(std::string_view statement, SqlDialect dialect);

// Brings the database up to SchemaVersion(). Refuses a database that has had steps of a newer program (it
// would not know their tables). `applied` gets the versions run now.
platform::Status Migrate(SqlDatabase& database, std::int64_t nowSeconds, std::vector<int>* applied = nullptr);

// The version the database has reached (0 when it has no schema yet).
int DatabaseVersion(SqlDatabase& database);

}  // namespace office
