/*
 * Implements the connection interface on SQLite's C library and copies a database while it is in
 * use. connect opens a separate handle for each connection; query prepares, binds and steps one
 * statement, and the transaction calls go through sqlite3_exec. Failed calls in a connection
 * mostly end in fail, which turns SQLite's code into an SqlError. backupSqlite uses two handles of
 * its own and reports by its returned text instead of throwing.
 */
#include "platform/sqlite_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

// How long a call waits for another connection's lock before it gives up with SQLITE_BUSY.
constexpr int BusyMilliseconds = 10'000;

SqlFailure failureOf(int code) {
    // Extended codes keep the primary code in their low byte: SQLITE_CONSTRAINT_UNIQUE is 2067,
    // and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (code & 0xff) {
        case SQLITE_CONSTRAINT:
            return SqlFailure::Constraint;
        case SQLITE_ERROR:
        case SQLITE_RANGE:
        case SQLITE_MISUSE:
            return SqlFailure::Statement;
        default:  // full, I/O, corrupt, read-only, busy, locked, cannot open, not a database
            return SqlFailure::Unavailable;
    }
}

class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        const int opened =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (opened != SQLITE_OK) {
            // A failed open usually still yields a handle, which must be closed. The message
            // belongs to that handle, so it is copied first; db is null only when there was no
            // memory for one.
            std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
            sqlite3_close(db);
            db = nullptr;
            throw SqlError(SqlFailure::Unavailable, "cannot open " + path + ": " + why);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyMilliseconds);
        try {
            execute("PRAGMA journal_mode=WAL");
            execute("PRAGMA synchronous=FULL");
            // SQLite keeps this setting per connection, so each new one has to turn it on.
            execute("PRAGMA foreign_keys=ON");
        } catch (...) {
            sqlite3_close_v2(db);  // no destructor runs for an object that was never made
            throw;
        }
    }
    ~SqliteConnection() override { sqlite3_close_v2(db); }

    // Runs one statement: sqlite3_prepare_v2 compiles just the first in sql. More values than "?"
    // marks fail with SQLITE_RANGE, thus as Statement; marks without a value stay NULL.
    SqlRows query(std::string_view sql, const SqlParams& params) override {
        sqlite3_stmt* statement = nullptr;
        int code =
            sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK) fail(code);
        // Finalizes the statement on every way out, also when fail throws. The error's text is
        // built before the unwinding gets here, so finalizing cannot change it.
        struct Finalizer {
            sqlite3_stmt* s;
            ~Finalizer() { sqlite3_finalize(s); }
        } finalizer{statement};
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1.
            const int at = static_cast<int>(i + 1);
            const SqlValue& v = params[i];
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                code = sqlite3_bind_int64(statement, at, *n);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                code = sqlite3_bind_text64(statement, at, s->data(), s->size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            } else if (const auto* b = std::get_if<SqlBlob>(&v)) {
                code = sqlite3_bind_blob64(statement, at, b->bytes.data(), b->bytes.size(),
                                           SQLITE_TRANSIENT);
            } else {
                code = sqlite3_bind_null(statement, at);
            }
            if (code != SQLITE_OK) fail(code);
        }
        SqlRows rows;
        // Any code but SQLITE_ROW ends the loop. Unless it is SQLITE_DONE, the rows read so far
        // are dropped and the call throws.
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            SqlRow row;
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER:
                        row.values.emplace_back(
                            static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
                        break;
                    case SQLITE_NULL:
                        row.values.emplace_back(nullptr);
                        break;
                    case SQLITE_BLOB: {
                        // SQLite returns a null pointer for a blob of no bytes, which becomes an
                        // empty SqlBlob and stays distinct from NULL.
                        const void* data = sqlite3_column_blob(statement, c);
                        const int size = sqlite3_column_bytes(statement, c);
                        row.values.emplace_back(
                            SqlBlob{data ? std::string(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size))
                                         : std::string()});
                        break;
                    }
                    // Texts and floating-point numbers: SqlValue has no floating type, so SQLite
                    // renders 2.5 as "2.5".
                    default: {
                        // The text is fetched before its size, because the conversion to text can
                        // change the number of bytes.
                        const unsigned char* data = sqlite3_column_text(statement, c);
                        const int size = sqlite3_column_bytes(statement, c);
                        row.values.emplace_back(
                            data ? std::string(reinterpret_cast<const char*>(data),
                                               static_cast<std::size_t>(size))
                                 : std::string());
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        if (code != SQLITE_DONE) fail(code);
        return rows;
    }

    // With writes, the wait for the write lock happens here, up to the busy timeout. A plain BEGIN
    // takes no lock until its first statement.
    void begin(bool writes) override { execute(writes ? "BEGIN IMMEDIATE" : "BEGIN"); }
    void commit() override { execute("COMMIT"); }
    // sqlite3_get_autocommit is non-zero when no transaction is open, and a ROLLBACK would then be
    // an error.
    void rollback() override {
        // A failed statement may already have rolled the transaction back.
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool healthy() override { return true; }

  private:
    // For statements without parameters; any rows they return are discarded.
    void execute(const char* sql) {
        const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) fail(code);
    }
    // Call it straight after the failing call: sqlite3_errmsg describes the latest call on db, so
    // another one in between would replace the message.
    [[noreturn]] void fail(int code) {
        throw SqlError(failureOf(code), std::string("sqlite: ") + sqlite3_errmsg(db));
    }

    sqlite3* db = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> SqliteDatabase::connect() {
    return std::make_unique<SqliteConnection>(file);
}

std::string backupSqlite(const std::string& source, const std::string& target) {
    // Returning here, before anything is opened, also keeps the unlink at the end away from a file
    // that was there before.
    if (::access(target.c_str(), F_OK) == 0) return target + " is there already";
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    std::string why;
    if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        why = "cannot open " + source + ": " + sqlite3_errmsg(from);
    } else if (sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr) != SQLITE_OK) {
        why = "cannot make " + target + ": " + sqlite3_errmsg(to);
    } else {
        sqlite3_busy_timeout(from, BusyMilliseconds);
        // "main" is the name of the database a handle was opened on. Errors of the backup's start
        // are left on the target's handle.
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            why = sqlite3_errmsg(to);
        } else {
            // A few hundred pages at a time, so that the server's writers get their turns.
            int code;
            // SQLITE_OK means that pages remain. Busy and locked are passing states and are tried
            // again for as long as they last; with pages of 4 KiB, one step copies 1 MiB.
            while ((code = sqlite3_backup_step(backup, 256)) == SQLITE_OK || code == SQLITE_BUSY ||
                   code == SQLITE_LOCKED)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Needed after a failed step too, as it frees the backup object. The loop's code is
            // kept to tell whether the copy was completed.
            sqlite3_backup_finish(backup);
            if (code != SQLITE_DONE) why = sqlite3_errstr(code);
        }
    }
    if (why.empty() &&
        sqlite3_exec(to, "PRAGMA integrity_check", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = sqlite3_errmsg(to);
    // Both handles are closed even when an open failed; closing a null handle does nothing.
    sqlite3_close(to);
    sqlite3_close(from);
    // A failed copy leaves no partial target behind, so a later try is not refused because of it.
    if (!why.empty()) ::unlink(target.c_str());
    return why;
}

}  // namespace platform
