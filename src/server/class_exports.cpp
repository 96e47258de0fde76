/*
 * Turns the state of one class into three downloads: JSON for the page, CSV text and a zip
 * archive. The JSON and the CSV both walk pupils by assignments in the order the store gives them
 * and look each pair up in a map built by cellsOf, so a pair without work still gets its place.
 * The zip takes worlds, goals and the latest programs straight from the store. Nothing here
 * changes the class.
 */
#include "server/class_exports.h"

#include <map>
#include <stdexcept>

#include "platform/zip_archive.h"

namespace server {

using nlohmann::json;

namespace {

using Cells = std::map<std::pair<Id, Id>, TableCell>;

// Keyed by pupil id and then assignment id, so that the table loops find a cell without searching
// the list. Should a pair come twice, the later one stands.
Cells cellsOf(Store& store, Id classId) {
    Cells cells;
    for (const TableCell& cell : store.tableOf(classId))
        cells[{cell.pupilId, cell.assignmentId}] = cell;
    return cells;
}

// A pupil's name as a file name: the characters a file system refuses replaced.
std::string fileNameOf(const std::string& name) {
    std::string out;
    for (char c : name) out += c == '/' || c == '\\' || c == ':' ? '_' : c;
    return out;
}

}  // namespace

// Row i of cells belongs to pupil i and column j to assignment j; the page gets no ids in the
// cells, so both loops must keep these orders. A version of 7 goes out as "v7".
json classTable(Store& store, const ClassInfo& c) {
    const std::vector<Pupil> pupils = store.pupilsOf(c.id);
    const std::vector<Assignment> assignments = store.assignmentsOf(c.id, false);
    const Cells cells = cellsOf(store, c.id);
    json out = {{"class", {{"code", c.code}, {"name", c.name}}},
                {"assignments", json::array()},
                {"pupils", json::array()},
                {"cells", json::array()},
                {"version", "v" + std::to_string(c.version)}};
    for (const Assignment& a : assignments)
        out["assignments"].push_back({{"name", a.name}, {"title", a.title}});
    for (const Pupil& p : pupils) {
        out["pupils"].push_back({{"id", p.id}, {"name", p.name}});
        json row = json::array();
        for (const Assignment& a : assignments) {
            const auto found = cells.find({p.id, a.id});
            if (found == cells.end()) {
                // The same four keys as a real cell, so a reader needs no special case for work
                // not begun.
                row.push_back(
                    {{"state", "none"}, {"tries", 0}, {"last", nullptr}, {"time", nullptr}});
            } else {
                const TableCell& cell = found->second;
                row.push_back({{"state", cell.solved ? "solved" : "tried"},
                               {"tries", cell.tries},
                               {"last", cell.last},
                               {"time", cell.time}});
            }
        }
        out["cells"].push_back(row);
    }
    return out;
}

std::string csvCell(const std::string& text, char separator) {
    std::string value = text;
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: with a
    // semicolon as separator, =A1;B1 becomes "'=A1;B1".
    if (!value.empty() && std::string("=+-@\t\r").find(value[0]) != std::string::npos)
        value = "'" + value;
    if (value.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char ch : value) {
        // A quote inside a quoted field is doubled: 5" pipe becomes "5"" pipe".
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string classCsv(Store& store, const ClassInfo& c, bool excel) {
    const char separator = excel ? ';' : ',';
    const char* end = excel ? "\r\n" : "\n";
    const std::vector<Pupil> pupils = store.pupilsOf(c.id);
    const std::vector<Assignment> assignments = store.assignmentsOf(c.id, false);
    const Cells cells = cellsOf(store, c.id);
    std::string out = excel ? "\xEF\xBB\xBF" : "";
    out += "pupil";
    for (const Assignment& a : assignments) out += separator + csvCell(a.name, separator);
    out += end;
    for (const Pupil& p : pupils) {
        out += csvCell(p.name, separator);
        for (const Assignment& a : assignments) {
            out += separator;
            const auto found = cells.find({p.id, a.id});
            // The separator is already written, so a missing cell stays an empty field and later
            // columns keep their place: with three tasks and only the first solved, a row reads
            // Aino;oikein;;
            if (found == cells.end()) continue;
            out += found->second.solved ? "oikein"
                                        : "väärin (" + std::to_string(found->second.tries) + ")";
        }
        out += end;
    }
    return out;
}

std::string classZip(Store& store, const ClassInfo& c) {
    std::vector<platform::ZipEntry> entries;
    // The flag is true here, where world and goal are read; the two tables pass false and use only
    // id, name and title.
    for (const Assignment& a : store.assignmentsOf(c.id, true)) {
        entries.push_back({a.name + "/" + a.name + ".KAR", a.world});
        entries.push_back({a.name + "/" + a.name + ".TAVOITE", a.goal});
    }
    for (const HandIn& h : store.latestPrograms(c.id))
        entries.push_back({h.assignmentName + "/" + fileNameOf(h.pupilName) + ".KGB", h.program});
    std::string archive, error;
    if (!platform::makeZip(entries, archive, error))
        throw std::runtime_error("the zip could not be made: " + error);
    return archive;
}

}  // namespace server
