#include "office/store/postgres_database.h"

#include <cstdlib>

namespace office {

namespace {

// The type numbers of the columns the office's tables use (pg_type.oid).
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kBytea = 17;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A bytea column in the text result format: "\x" and two hex digits per byte.
std::string FromByteaHex(std::string_view text) {
    std::string bytes;
    if (!text.starts_with("\\x")) return std::string(text);
    bytes.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) break;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

}  // namespace

bool IsPostgresConnection(std::string_view argument) {
    return argument.starts_with("postgresql://") || argument.starts_with("postgres://") ||
           argument.find('=') != std::string_view::npos;
}

std::unique_ptr<PostgresDatabase> PostgresDatabase::Connect(const std::string& connection, platform::Status& status) {
    PGconn* pg = PQconnectdb(connection.c_str());
    if (pg == nullptr || PQstatus(pg) != CONNECTION_OK) {
        std::string error = pg ? PQerrorMessage(pg) : "out of memory";
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        status = platform::Status::IoError("cannot connect to the PostgreSQL database: " + error);
        PQfinish(pg);
        return nullptr;
    }
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(pg));
    // The report texts are 8-bit; they are stored as UTF-8 (see ReportStore), which this connection says.
    if (const SqlResult result = database->Run("SET client_encoding TO 'UTF8'"); !result.ok()) {
        status = platform::Status::IoError(result.status.message());
        return nullptr;
    }
    status = platform::Status::Ok();
    return database;
}

PostgresDatabase::~PostgresDatabase() { PQfinish(connection_); }

std::string PostgresDatabase::Description() const {
    const char* host = PQhost(connection_);
    const char* port = PQport(connection_);
    const char* db = PQdb(connection_);
    return std::string("PostgreSQL ") + (db ? db : "") + " on " + (host ? host : "") + ":" + (port ? port : "");
}

SqlResult PostgresDatabase::Run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqlResult result;
    std::vector<std::string> texts(parameters.size());
    std::vector<const char*> values(parameters.size(), nullptr);
    std::vector<int> lengths(parameters.size(), 0);
    std::vector<int> formats(parameters.size(), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const SqlValue& p = parameters[i];
        switch (p.type) {
            case SqlValue::Type::kNull:
                break;
            case SqlValue::Type::kInteger:
                texts[i] = std::to_string(p.integer);
                values[i] = texts[i].c_str();
                break;
            case SqlValue::Type::kText:
                values[i] = p.text.c_str();
                break;
            case SqlValue::Type::kBytes:
                values[i] = p.text.data();
                lengths[i] = static_cast<int>(p.text.size());
                formats[i] = 1;  // binary: the bytes as they are
                break;
        }
    }
    const std::string text(sql);
    PGresult* pg = PQexecParams(connection_, text.c_str(), static_cast<int>(parameters.size()), nullptr, values.data(),
                                lengths.data(), formats.data(), 0);
    const ExecStatusType state = pg ? PQresultStatus(pg) : PGRES_FATAL_ERROR;
    if (state != PGRES_COMMAND_OK && state != PGRES_TUPLES_OK) {
        std::string error = pg ? PQresultErrorMessage(pg) : PQerrorMessage(connection_);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        result.status = platform::Status::IoError("\"" + text.substr(0, 60) + "\" failed: " + error);
        PQclear(pg);
        return result;
    }
    const int rows = PQntuples(pg);
    const int columns = PQnfields(pg);
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(pg, r, c)) {
                row.push_back(SqlValue::Null());
                continue;
            }
            const std::string_view value(PQgetvalue(pg, r, c), static_cast<std::size_t>(PQgetlength(pg, r, c)));
            const Oid type = PQftype(pg, c);
            if (type == kInt8 || type == kInt4 || type == kInt2) {
                row.push_back(SqlValue::Integer(std::strtoll(std::string(value).c_str(), nullptr, 10)));
            } else if (type == kBytea) {
                row.push_back(SqlValue::Bytes(FromByteaHex(value)));
            } else {
                row.push_back(SqlValue::Text(value));
            }
        }
        result.rows.push_back(std::move(row));
    }
    PQclear(pg);
    return result;
}

}  // namespace office
