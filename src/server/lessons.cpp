/*
 * Finds the tasks in a lesson folder, reads one task's files and checks world bytes, whatever
 * their source. A lesson is a .KAR file with a .TAVOITE file of the same name, matched without
 * regard to case. lessonsIn lists the pairs with titles, readLesson loads one pair into memory and
 * passes both files through checkWorld, and titleOf makes the title for both ways. The folder is
 * listed afresh on each call, so nothing is cached.
 */
#include "server/lessons.h"

#include <algorithm>
#include <cctype>

#include "platform/byte_files.h"
#include "platform/cp437.h"
#include "platform/directory_files.h"
#include "platform/file_io.h"
#include "world/world_record.h"

namespace server {

namespace {

constexpr std::size_t MaxWorldFile = 64 * 1024;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The folder's file whose name is name, case aside; "" for none.
std::string entryNamed(const std::vector<std::string>& names, const std::string& name) {
    // Where two files differ only in case, the first in the list is taken.
    for (const std::string& n : names)
        if (upper(n) == upper(name)) return n;
    return "";
}

}  // namespace

// The task text's first paragraph, as one line: its first line alone would often stop in the
// middle of a sentence. A long one ends with the last sentence that fits, else at a word with the
// cut shown.
std::string titleOf(const world::World& w) {
    // Counted in CP437 bytes, one for each character; every cut is made before the conversion to
    // UTF-8, so no character is split.
    constexpr std::size_t Longest = 120;
    std::string title;
    for (const world::TaskLine& line : w.taskLines) {
        // The stored length is capped by the array's size, so a damaged record cannot make this
        // read past the line.
        std::string text(reinterpret_cast<const char*>(line.characters.data()),
                         std::min<std::size_t>(line.length, line.characters.size()));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) {
            // Blank lines before the text are skipped; the first one after it ends the paragraph.
            if (title.empty()) continue;
            break;
        }
        if (!title.empty()) title += ' ';
        title += text.substr(start);
        if (title.size() > Longest) break;
    }
    if (title.size() > Longest) {
        // At the last whole sentence that fits (past a task's own number, "1. ")…
        for (std::size_t end = Longest; end > 4; --end)
            if (title[end - 1] == ' ' &&
                std::string(".!?").find(title[end - 2]) != std::string::npos) {
                // Keeps the full stop and drops the space: a stop as the 80th character gives a
                // title of 80. The loop ends at 5, so the space in "1. " or "12. " never counts as
                // a sentence's end.
                title.resize(end - 1);
                return platform::cp437ToUtf8(title);
            }
        // …or else at a word.
        const std::size_t space = title.rfind(' ', Longest - 1);
        // At most 119 characters remain, which leaves room for the ellipsis within 120. A text
        // without a usable space is cut in mid-word.
        title.resize(space == std::string::npos || space == 0 ? Longest - 1 : space);
        while (!title.empty() && (title.back() == ' ' || title.back() == ',')) title.pop_back();
        return platform::cp437ToUtf8(title) + "…";
    }
    return platform::cp437ToUtf8(title);
}

std::vector<Lesson> lessonsIn(const std::string& folder) {
    std::vector<std::string> names;
    std::vector<Lesson> out;
    if (platform::listFiles(folder, names) != 0) return out;
    for (const std::string& n : names) {
        // Five characters at least, so that a file named just ".KAR" does not become a lesson
        // without a name.
        if (n.size() < 5 || upper(n.substr(n.size() - 4)) != ".KAR") continue;
        const std::string name = upper(n.substr(0, n.size() - 4));
        // Only the goal's presence is tested here; its content is read first in readLesson, which
        // can therefore refuse a listed lesson.
        if (entryNamed(names, name + ".TAVOITE").empty()) continue;
        world::World w{};
        if (world::readWorldRecord(w, platform::joinPath(folder, n), nullptr,
                                   platform::Names::Os) != 0)
            continue;
        std::string title = titleOf(w);
        out.push_back({name, title.empty() ? name : title});
    }
    std::sort(out.begin(), out.end(),
              [](const Lesson& a, const Lesson& b) { return a.name < b.name; });
    return out;
}

bool readLesson(const std::string& folder, const std::string& name, std::string& worldBytes,
                std::string& goalBytes, std::string& title) {
    std::vector<std::string> names;
    if (platform::listFiles(folder, names) != 0) return false;
    // The path is built from the folder's own entry and never from the name asked for, so a name
    // with folder parts in it matches nothing.
    const std::string worldFile = entryNamed(names, name + ".KAR");
    const std::string goalFile = entryNamed(names, name + ".TAVOITE");
    if (worldFile.empty() || goalFile.empty()) return false;
    if (!platform::readWholeFile(platform::joinPath(folder, worldFile), worldBytes, MaxWorldFile) ||
        !platform::readWholeFile(platform::joinPath(folder, goalFile), goalBytes, MaxWorldFile))
        return false;
    std::string goalTitle;
    // The goal is a world file too and must pass the same check, but its title is dropped. On
    // false the output strings may already be filled, so callers must go by the return value.
    return checkWorld(worldBytes, title).empty() && checkWorld(goalBytes, goalTitle).empty();
}

std::string checkWorld(const std::string& bytes, std::string& title) {
    if (bytes.size() > MaxWorldFile) return "Tiedosto on liian suuri maailmaksi.";
    const platform::MemoryFile file(bytes);
    world::World w{};
    const int error = world::readWorldRecord(w, file.path(), nullptr, platform::Names::Os);
    if (error != 0) {
        // The sizes are mentioned only when the reader has refused the bytes and they are fewer
        // than a world record; title is left untouched on every error.
        if (bytes.size() < sizeof(world::World))
            return "Tiedosto ei ole Karelin maailma: siinä on " + std::to_string(bytes.size()) +
                   " tavua, maailmassa " + std::to_string(sizeof(world::World)) + ".";
        return "Tiedostoa ei voitu lukea maailmaksi.";
    }
    title = titleOf(w);
    return "";
}

}  // namespace server
