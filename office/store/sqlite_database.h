#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "office/store/sql_database.h"

namespace office {

// The embedded database: one file. Write-ahead logging with a full sync at every commit, so a report whose
// transaction has committed survives a crash or a power loss; each statement is prepared once and kept.
class SqliteDatabase final : public SqlDatabase {
  public:
    // Opens (creating when missing) the file; the error when it cannot be opened or is no database.
    static std::unique_ptr<SqliteDatabase> Open(const std::filesystem::path& file, platform::Status& status);
    ~SqliteDatabase() override;

    SqlDialect Dialect() const override { return SqlDialect::kSqlite; }
    SqlResult Run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    std::string Description() const override { return "SQLite " + file_.string(); }

  private:
    SqliteDatabase(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
    struct Statement {
        sqlite3_stmt* statement;
        std::vector<int> indexOfParameter;  // of $1, $2, ...: 0 for a number the text does not use
    };
    const Statement* Prepared(std::string_view sql, platform::Status& status);

    sqlite3* db_;
    std::filesystem::path file_;
    std::map<std::string, Statement, std::less<>> statements_;
};

}  // namespace office
