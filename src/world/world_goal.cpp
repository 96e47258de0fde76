/*
 * Derives a goal file's name from a world file's name and lists in Finnish where a final world
 * departs from its goal. The naming half works on text alone, without looking at the disk, and
 * splits names into last part and extension through shared helpers, so a dot in a directory name
 * starts no extension. The comparing half reduces cell codes to beeper counts and names each place
 * by street and avenue.
 */
#include "world/world_goal.h"

#include "platform/file_names.h"

namespace world {

namespace {

// Plain ASCII ranges, independent of the locale: a byte of a letter such as Ä counts as neither
// case and is never altered.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The last part of a name: after its last separator, and after a drive letter.
std::string_view lastPart(std::string_view name) {
    std::size_t separator = platform::lastSeparator(name);
    if (separator != std::string_view::npos) return name.substr(separator + 1);
    return platform::hasDrive(name) ? name.substr(2) : name;
}

// Where the extension's "." stands in the last part, or npos; a leading "." starts no
// extension.
std::size_t extensionDot(std::string_view part) {
    // Without any dot rfind gives npos, which passes through as the answer; ".kar" gives npos too.
    std::size_t dot = part.rfind('.');
    return dot == 0 ? std::string_view::npos : dot;
}

// A wall code counts as no beepers, the same as an empty place.
int beepersAt(const World& w, int x, int y) {
    std::uint8_t code = codeAt(w, x, y);
    return holdsBeepers(code) ? code : 0;
}

}  // namespace

// For example x 2, y 22 gives "katu 1, avenue 1", and y 20 is street 2.
std::string placeName(int x, int y) {
    return "katu " + std::to_string(streetOf(y)) + ", avenue " + std::to_string(avenueOf(x));
}

bool isGoalName(std::string_view name) {
    std::string_view part = lastPart(name);
    std::size_t dot = extensionDot(part);
    if (dot == std::string_view::npos) return false;
    std::string_view extension = part.substr(dot + 1);
    // Equal lengths keep the index into GoalExtension within range below.
    if (extension.size() != GoalExtension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (upper(extension[i]) != GoalExtension[i]) return false;
    return true;
}

std::string goalNameOf(std::string_view worldName) {
    std::string_view part = lastPart(worldName);
    if (part.empty() || isGoalName(worldName)) return "";
    bool lower = false, capitals = false;
    for (char c : part) {
        lower = lower || isLower(c);
        capitals = capitals || isUpper(c);
    }
    std::size_t dot = extensionDot(part);
    // Counted from the start of worldName, so the directory stays: "dir/01seina.kar" keeps 15 - 11
    // + 7 = 11 characters and becomes "dir/01seina.tavoite".
    std::size_t keep =
        worldName.size() - part.size() + (dot == std::string_view::npos ? part.size() : dot);
    std::string goal(worldName.substr(0, keep));
    goal += '.';
    for (char c : GoalExtension) goal += lower && !capitals ? static_cast<char>(c - 'A' + 'a') : c;
    return goal;
}

std::string headingName(std::uint8_t direction) {
    switch (direction) {
        case DirNorth:
            return "pohjoinen";
        case DirEast:
            return "itä";
        case DirSouth:
            return "etelä";
        case DirWest:
            return "länsi";
        default:
            return "?";
    }
}

std::vector<std::string> goalDifferences(const World& final, const World& goal, bool ignoreKarel) {
    std::vector<std::string> found;
    // Intersections lie on even coordinates, hence the steps of two; y falls because street
    // numbers rise as y gets smaller.
    for (int y = GridHeight - 1; y > 1; y -= 2) {
        for (int x = 2; x < GridWidth; x += 2) {
            int have = beepersAt(final, x, y);
            int want = beepersAt(goal, x, y);
            if (have != want)
                found.push_back(placeName(x, y) + ": beepereitä " + std::to_string(have) +
                                ", pitäisi olla " + std::to_string(want));
        }
    }
    if (ignoreKarel) return found;
    if (final.karelX != goal.karelX || final.karelY != goal.karelY)
        found.push_back("Karel: " + placeName(final.karelX, final.karelY) + ", pitäisi olla " +
                        placeName(goal.karelX, goal.karelY));
    // Tested apart from the place, so a Karel wrong in both gives two lines.
    if (final.direction != goal.direction)
        found.push_back("Karelin suunta: " + headingName(final.direction) + ", pitäisi olla " +
                        headingName(goal.direction));
    return found;
}

}  // namespace world
