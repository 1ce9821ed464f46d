#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

// One connection to the office's database, SQLite or PostgreSQL. The statements are written once for both:
// parameters are $1, $2, ... in the text, and a statement uses only what the two share (INSERT ...
// RETURNING, CREATE INDEX, plain types). What the two spell differently in a schema (the key that numbers
// itself, a column of bytes) is written as a token that Dialect() replaces (see migrations.h).
namespace office {

struct SqlValue {
    enum class Type : unsigned char { kNull, kInteger, kText, kBytes };
    Type type = Type::kNull;
    std::int64_t integer = 0;
    std::string text;  // kText and kBytes

    static SqlValue Null() { return {}; }
    static SqlValue Integer(std::int64_t value) { return {Type::kInteger, value, {}}; }
    static SqlValue Text(std::string_view value) { return {Type::kText, 0, std::string(value)}; }
    static SqlValue Bytes(std::string_view value) { return {Type::kBytes, 0, std::string(value)}; }
    // A text, or NULL when it is empty.
    static SqlValue TextOrNull(std::string_view value) { return value.empty() ? Null() : Text(value); }

    bool IsNull() const { return type == Type::kNull; }
    // The value as a number (0 for NULL; a text's leading digits).
    std::int64_t AsInteger() const;
    // The value as text (empty for NULL; a number printed).
    std::string AsText() const;
};

using SqlRow = std::vector<SqlValue>;

struct SqlResult {
    platform::Status status;
    std::vector<SqlRow> rows;
    bool ok() const { return status.ok(); }
};

enum class SqlDialect : unsigned char { kSqlite, kPostgres };

// Not safe for use from two threads at once: the owner (ReportStore) serialises every call.
class SqlDatabase {
  public:
    virtual ~SqlDatabase() = default;
    virtual SqlDialect Dialect() const = 0;
    // Runs one statement with its parameters; the rows it gives, or the database's error text.
    virtual SqlResult Run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;
    // What the connection is to, for the log (never a password).
    virtual std::string Description() const = 0;
};

}  // namespace office
