// The database cases on PostgreSQL: the server that pg_virtualenv started for this program (PGHOST, PGPORT,
// PGUSER, PGPASSWORD and PGDATABASE in the environment). Each case gets an empty schema.
#include <gtest/gtest.h>

#include "office/store/postgres_database.h"
#include "tests/office/database_cases/database_cases.h"

namespace officetest {

std::vector<Backend> OfficeBackends() {
    return {{"PostgreSQL", [] {
                 platform::Status status;
                 auto database = office::PostgresDatabase::Connect("", status);
                 EXPECT_TRUE(status.ok()) << status.ToString();
                 if (!database) return std::unique_ptr<office::SqlDatabase>();
                 for (const char* reset : {"SET client_min_messages TO WARNING", "DROP SCHEMA IF EXISTS public CASCADE",
                                           "CREATE SCHEMA public"}) {
                     const office::SqlResult done = database->Run(reset);
                     EXPECT_TRUE(done.ok()) << done.status.ToString();
                 }
                 return std::unique_ptr<office::SqlDatabase>(std::move(database));
             }}};
}

}  // namespace officetest
