#pragma once
// What a teacher takes out of a class: the table of pupils and tasks the view polls, the same
// table as CSV for a gradebook, and the latest programs as a zip that karel-check grades
// (ASSIGNMENT/PUPIL.KGB beside ASSIGNMENT/ASSIGNMENT.KAR and its goal).

#include <string>

#include <nlohmann/json.hpp>

#include "server/store.h"

namespace server {

nlohmann::json classTable(Store& store, const ClassInfo& c);
// excel: semicolons, a byte-order mark and CRLF, as spreadsheets in Finnish locales read it.
std::string classCsv(Store& store, const ClassInfo& c, bool excel);
// Throws std::runtime_error when the archive cannot be made.
std::string classZip(Store& store, const ClassInfo& c);

// A field of the CSV: quoted when it holds the separator, a quote or a line end; a text a
// spreadsheet would take for a formula gets a leading apostrophe.
std::string csvCell(const std::string& text, char separator);

}  // namespace server
