/*
 * Runs SQL for the rest of the program over libpq, one PGconn per connection object. Connecting
 * either yields a usable session or throws SqlError; after that each statement, BEGIN and COMMIT
 * included, passes through query, which binds the parameters, executes, and copies the result into
 * rows of its own. Failures are sorted by SQLSTATE class, so that callers can tell a broken
 * constraint from a faulty statement or an unreachable server.
 */
#include "platform/postgres_database.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The type numbers of the columns read as something else than text.
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;

// Only the first two characters, the SQLSTATE class, decide: "23505" gives Constraint, "42P01"
// gives Statement. No state at all means that the server sent no verdict, so it counts as
// Unavailable, as does every class not named here.
SqlFailure failureOf(const char* state) {
    if (!state) return SqlFailure::Unavailable;
    const std::string s = state;
    if (s.rfind("23", 0) == 0) return SqlFailure::Constraint;  // integrity constraint violation
    // Syntax errors and undefined objects, a fault of ours.
    if (s.rfind("42", 0) == 0 || s.rfind("22", 0) == 0) return SqlFailure::Statement;
    return SqlFailure::Unavailable;  // disk full (53100), connection, shutdown, serialization
}

class PostgresConnection : public SqlConnection {
  public:
    explicit PostgresConnection(const std::string& url) : connection(PQconnectdb(url.c_str())) {
        // PQconnectdb may return null when memory runs out; PQstatus and PQfinish both accept
        // that, so one branch covers both failures.
        if (PQstatus(connection) != CONNECTION_OK) {
            std::string why = connection ? PQerrorMessage(connection) : "out of memory";
            PQfinish(connection);
            connection = nullptr;
            throw SqlError(SqlFailure::Unavailable, "postgresql: " + why);
        }
        query("SET client_min_messages = warning", {});
    }
    ~PostgresConnection() override { PQfinish(connection); }

    SqlRows query(std::string_view sql, const SqlParams& params) override {
        const std::string text = numberedParameters(sql);
        // Owns the bytes that values points to until PQexecParams returns. It has its full size
        // from the start, because growing it would move short strings and leave those pointers
        // dangling.
        std::vector<std::string> held(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size());
        std::vector<int> formats(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& v = params[i];
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                held[i] = std::to_string(*n);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                held[i] = *s;
            } else if (const auto* b = std::get_if<SqlBlob>(&v)) {
                held[i] = b->bytes;
                // Format 1 sends the blob as raw bytes, so it needs no escaping and may contain
                // zeros; the other parameters stay 0, text.
                formats[i] = 1;
            } else {
                // A null pointer is how libpq is given SQL NULL; an empty string has a non-null
                // pointer and stays distinct from it.
                values[i] = nullptr;
                continue;
            }
            values[i] = held[i].data();
            lengths[i] = static_cast<int>(held[i].size());
        }
        PGresult* result = PQexecParams(connection, text.c_str(), static_cast<int>(params.size()),
                                        nullptr, values.data(), lengths.data(), formats.data(), 0);
        // Frees the result on every way out, including the throw below and an exception while rows
        // are copied.
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{result};
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            throw SqlError(
                PQstatus(connection) == CONNECTION_OK ? failureOf(state) : SqlFailure::Unavailable,
                std::string("postgresql: ") + PQerrorMessage(connection));
        }
        SqlRows rows;
        const int count = PQntuples(result);
        const int columns = PQnfields(result);
        rows.reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                // Must come before the value is read: PQgetvalue returns an empty string for NULL
                // too.
                if (PQgetisnull(result, r, c)) {
                    row.values.emplace_back(nullptr);
                    continue;
                }
                const char* cell = PQgetvalue(result, r, c);
                const Oid type = PQftype(result, c);
                // Results arrive as text, so "42" in an int4 column is parsed to the integer 42.
                // Types not listed stay strings, for instance the numeric that sum over an int8
                // column yields.
                if (type == Int8Oid || type == Int4Oid || type == Int2Oid) {
                    row.values.emplace_back(
                        static_cast<std::int64_t>(std::strtoll(cell, nullptr, 10)));
                } else if (type == ByteaOid) {
                    std::size_t size = 0;
                    unsigned char* bytes =
                        PQunescapeBytea(reinterpret_cast<const unsigned char*>(cell), &size);
                    row.values.emplace_back(
                        SqlBlob{std::string(reinterpret_cast<const char*>(bytes), size)});
                    PQfreemem(bytes);
                } else {
                    row.values.emplace_back(
                        std::string(cell, static_cast<std::size_t>(PQgetlength(result, r, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void begin(bool) override { query("BEGIN", {}); }
    void commit() override { query("COMMIT", {}); }
    // Calls PQexec directly because query would throw on failure. Without an open transaction
    // nothing is sent; one that a failed statement has aborted is not idle and still gets its
    // ROLLBACK.
    void rollback() override {
        if (PQstatus(connection) == CONNECTION_OK &&
            PQtransactionStatus(connection) != PQTRANS_IDLE)
            PQclear(PQexec(connection, "ROLLBACK"));
    }
    // Reads the state libpq last recorded without asking the server, so a dropped link shows only
    // after a call has run into it.
    bool healthy() override { return PQstatus(connection) == CONNECTION_OK; }

  private:
    PGconn* connection;
};

}  // namespace

std::unique_ptr<SqlConnection> PostgresDatabase::connect() {
    return std::make_unique<PostgresConnection>(url);
}

}  // namespace platform
