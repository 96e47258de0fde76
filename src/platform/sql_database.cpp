/*
 * Reads the columns of a row with lenient conversions between types, and rewrites "?" marks as
 * numbered parameters. A column index out of range throws std::out_of_range.
 */
#include "platform/sql_database.h"

namespace platform {

bool SqlRow::isNull(std::size_t i) const {
    return std::holds_alternative<std::nullptr_t>(values.at(i));
}

// A NULL or a blob gives 0, so isNull must tell NULL from a real 0. A text that does not start
// with a number makes std::stoll throw.
std::int64_t SqlRow::integer(std::size_t i) const {
    const SqlValue& v = values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    if (const auto* s = std::get_if<std::string>(&v)) return std::stoll(*s);
    return 0;
}

std::string SqlRow::text(std::size_t i) const {
    const SqlValue& v = values.at(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<SqlBlob>(&v)) return b->bytes;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return "";
}

// "a = ? AND b = ?" becomes "a = $1 AND b = $2".
std::string numberedParameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int number = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$' + std::to_string(++number);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
