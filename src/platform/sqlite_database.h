#pragma once
// The embedded engine: one SQLite file in the server's data folder, in WAL mode (readers never
// wait for the writer), foreign keys enforced, every commit on the disk before it returns, and
// a busy timeout so that writers queue instead of failing.

#include <string>

#include "platform/sql_database.h"

namespace platform {

class SqliteDatabase : public SqlDatabase {
  public:
    // The file is made when missing; connect() throws SqlError when it cannot be opened.
    explicit SqliteDatabase(std::string path) : file(std::move(path)) {}
    SqlEngine engine() const override { return SqlEngine::Sqlite; }
    std::unique_ptr<SqlConnection> connect() override;
    const std::string& path() const { return file; }

  private:
    std::string file;
};

// Copies the database at source into a new file at target while the server may go on writing
// (SQLite's online backup); "" when done, else why not.
std::string backupSqlite(const std::string& source, const std::string& target);

}  // namespace platform
