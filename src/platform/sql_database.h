#pragma once
// What the class server asks of a database, whichever engine keeps it: statements written once
// with "?" for each parameter (every value travels as a parameter, never inside the text), rows
// of integers, texts and byte strings back, and transactions. SQLite and PostgreSQL implement
// it (sqlite_database.h, postgres_database.h).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// Bytes that are not text (a program, a world): a BLOB or a bytea.
struct SqlBlob {
    std::string bytes;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, SqlBlob>;
using SqlParams = std::vector<SqlValue>;

struct SqlRow {
    std::vector<SqlValue> values;
    bool isNull(std::size_t i) const;
    std::int64_t integer(std::size_t i) const;
    // A text or the bytes of a blob alike.
    std::string text(std::size_t i) const;
};
using SqlRows = std::vector<SqlRow>;

enum class SqlFailure : std::uint8_t {
    Unavailable,  // the disk is full, the file or the connection is broken, the database is busy
    Constraint,   // a unique key or a reference refused the change
    Statement,    // the statement itself is wrong: a fault of the program
};

class SqlError : public std::runtime_error {
  public:
    SqlError(SqlFailure f, const std::string& what) : std::runtime_error(what), failure(f) {}
    SqlFailure failure;
};

enum class SqlEngine : std::uint8_t { Sqlite, Postgres };

// One connection, used by one thread at a time. Every call throws SqlError on failure.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual SqlRows query(std::string_view sql, const SqlParams& params = {}) = 0;
    // A transaction that will write takes the write lock at once (SQLite's BEGIN IMMEDIATE), so
    // that two writers never both read and then find the other's lock.
    virtual void begin(bool writes) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // False once the connection cannot be used again (PostgreSQL's went away).
    virtual bool healthy() = 0;
};

class SqlDatabase {
  public:
    virtual ~SqlDatabase() = default;
    virtual SqlEngine engine() const = 0;
    virtual std::unique_ptr<SqlConnection> connect() = 0;
};

// The statement with PostgreSQL's numbered parameters ($1, $2, ...) for its "?" marks; the
// statements have no "?" inside quotes.
std::string numberedParameters(std::string_view sql);

}  // namespace platform
