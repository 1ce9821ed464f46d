#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

#include "office/store/sql_database.h"

namespace office {

// A PostgreSQL server, for a company whose yards and offices share one database. A commit returns once the
// server has made it durable (its own synchronous_commit).
class PostgresDatabase final : public SqlDatabase {
  public:
    // Connects with a libpq connection string ("postgresql://..." or "host=... dbname=..."); the server's
    // error when it cannot.
    static std::unique_ptr<PostgresDatabase> Connect(const std::string& connection, platform::Status& status);
    ~PostgresDatabase() override;

    SqlDialect Dialect() const override { return SqlDialect::kPostgres; }
    SqlResult Run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    std::string Description() const override;

  private:
    explicit PostgresDatabase(PGconn* connection) : connection_(connection) {}

    PGconn* connection_;
};

// True for a database argument that names a PostgreSQL server rather than a SQLite file.
bool IsPostgresConnection(std::string_view argument);

}  // namespace office
