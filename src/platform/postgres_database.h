#pragma once
// The shared engine: a PostgreSQL server reached with libpq at a connection string
// ("postgresql://user@host/db", or with ?host=/a/socket/folder), so that several server
// processes can serve one database.

#include <string>

#include "platform/sql_database.h"

namespace platform {

class PostgresDatabase : public SqlDatabase {
  public:
    explicit PostgresDatabase(std::string connectionString) : url(std::move(connectionString)) {}
    SqlEngine engine() const override { return SqlEngine::Postgres; }
    std::unique_ptr<SqlConnection> connect() override;

  private:
    std::string url;
};

}  // namespace platform
