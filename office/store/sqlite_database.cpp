#include "office/store/sqlite_database.h"

namespace office {

namespace {

platform::Status SqliteError(sqlite3* db, std::string_view what) {
    return platform::Status::IoError(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::filesystem::path& file, platform::Status& status) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        status = platform::Status::IoError("cannot open the database \"" + file.string() +
                                           "\": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, file));
    // journal_mode answers with a row; a file that is no database fails here already.
    // A page cache and a memory map of 64 MiB keep the indexes of a large office in memory instead of
    // reading their pages back from the system at every report.
    for (const char* pragma : {"PRAGMA page_size=1024", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                               "PRAGMA foreign_keys=ON", "PRAGMA cache_size=-65536", "PRAGMA mmap_size=67108864",
                               "PRAGMA temp_store=MEMORY", "PRAGMA wal_autocheckpoint=65536"}) {
        const SqlResult result = database->Run(pragma);
        if (!result.ok()) {
            status = platform::Status::IoError("cannot use the database \"" + file.string() +
                                               "\": " + std::string(result.status.message()));
            return nullptr;
        }
    }
    status = platform::Status::Ok();
    return database;
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [sql, prepared] : statements_) sqlite3_finalize(prepared.statement);
    sqlite3_close(db_);
}

const SqliteDatabase::Statement* SqliteDatabase::Prepared(std::string_view sql, platform::Status& status) {
    if (const auto it = statements_.find(sql); it != statements_.end()) return &it->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        status = SqliteError(db_, "cannot prepare \"" + std::string(sql.substr(0, 60)) + "\"");
        return nullptr;
    }
    // The parameters are named $1, $2, ... so that the text is PostgreSQL's too; a name may appear twice,
    // so each is looked up once, here.
    Statement prepared{statement, {}};
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        prepared.indexOfParameter.push_back(sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i)).c_str()));
    }
    return &statements_.emplace(std::string(sql), std::move(prepared)).first->second;
}

SqlResult SqliteDatabase::Run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqlResult result;
    const Statement* prepared = Prepared(sql, result.status);
    if (prepared == nullptr) return result;
    sqlite3_stmt* statement = prepared->statement;
    for (std::size_t i = 0; i < parameters.size() && i < prepared->indexOfParameter.size(); ++i) {
        const int index = prepared->indexOfParameter[i];
        if (index == 0) continue;
        const SqlValue& value = parameters[i];
        switch (value.type) {
            case SqlValue::Type::kNull:
                sqlite3_bind_null(statement, index);
                break;
            case SqlValue::Type::kInteger:
                sqlite3_bind_int64(statement, index, value.integer);
                break;
            case SqlValue::Type::kText:
                sqlite3_bind_text64(statement, index, value.text.data(), value.text.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            case SqlValue::Type::kBytes:
                sqlite3_bind_blob64(statement, index, value.text.data(), value.text.size(), SQLITE_STATIC);
                break;
        }
    }
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            result.status = SqliteError(db_, "\"" + std::string(sql.substr(0, 60)) + "\" failed");
            result.rows.clear();
            break;
        }
        SqlRow row;
        const int columns = sqlite3_column_count(statement);
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_NULL:
                    row.push_back(SqlValue::Null());
                    break;
                case SQLITE_INTEGER:
                    row.push_back(SqlValue::Integer(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_BLOB: {
                    const void* bytes = sqlite3_column_blob(statement, c);
                    const int size = sqlite3_column_bytes(statement, c);
                    row.push_back(SqlValue::Bytes(
                        std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size))));
                    break;
                }
                default: {
                    const unsigned char* text = sqlite3_column_text(statement, c);
                    const int size = sqlite3_column_bytes(statement, c);
                    row.push_back(SqlValue::Text(
                        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))));
                    break;
                }
            }
        }
        result.rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}

}  // namespace office
