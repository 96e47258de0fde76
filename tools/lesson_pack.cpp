// lesson-pack DIRECTORY: writes the world files of the lesson pack (each exercise's world
// NAME.KAR and its goal world NAME.TAVOITE beside it) into DIRECTORY. The files in examples/
// are made by this program and a test checks that they still are, so an exercise is changed
// here and never by hand.
//
// Places are given as a pupil counts them: avenue 1..19 from west to east, street 1..11 from
// south to north, so that the text of a task and the code that builds its world agree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "world/world.h"
#include "world/world_editor.h"
#include "world/world_goal.h"
#include "world/world_record.h"

namespace {

using world::World;

// Intersections take the even places of the 39 by 23 grid: 2 * 19 = 38 and 2 * 11 = 22, which
// leaves the border at 1 and 39, and at 1 and 23.
constexpr int Avenues = 19;
constexpr int Streets = 11;

int gridX(int avenue) { return 2 * avenue; }
// Grid rows count from the north, so street 1 is row 22 and street 11 is row 2.
int gridY(int street) { return 24 - 2 * street; }

// There is no bounds check here, so callers must stay inside the grid.
void put(World& w, int x, int y, std::uint8_t code) {
    w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = code;
}

// The wall between (avenue, street) and its neighbour to the east or to the north.
void wallEast(World& w, int avenue, int street) {
    // The odd column between two avenues holds the wall: (10, 1) gives place (21, 22).
    put(w, gridX(avenue) + 1, gridY(street), world::WallNS);
}
void wallNorth(World& w, int avenue, int street) {
    // One row less is one step north: (1, 5) gives place (2, 13).
    put(w, gridX(avenue), gridY(street) - 1, world::WallEW);
}

// The count becomes the cell code itself, so 0 empties the place. It must stay below the wall
// codes; the highest count in this pack is 14.
void beepers(World& w, int avenue, int street, int count) {
    put(w, gridX(avenue), gridY(street), static_cast<std::uint8_t>(count));
}

// All of Karel's state is replaced, the bag included: leaving out the last argument empties the
// bag.
void karel(World& w, int avenue, int street, world::Direction heading, int bag = 0) {
    w.karelX = static_cast<std::int16_t>(gridX(avenue));
    w.karelY = static_cast<std::int16_t>(gridY(street));
    w.direction = heading;
    w.beeperBag = bag;
}

// The editor keeps a task line to 78 characters; a longer one here is a mistake.
void task(World& w, const std::vector<std::string>& utf8Lines) {
    for (std::size_t k = 0; k < utf8Lines.size() && k < world::TaskLineCount; ++k) {
        std::string text = platform::utf8ToCp437(utf8Lines[k]);
        // The length is measured after conversion, because a letter such as ä is two bytes in
        // UTF-8 but one in CP437.
        if (text.size() > 78) {
            std::fprintf(stderr, "lesson-pack: task line too long: %s\n", utf8Lines[k].c_str());
            std::exit(1);
        }
        world::TaskLine& line = w.taskLines[k];
        // Clearing first matters for goal worlds, whose text replaces a copy of the start's text:
        // the tail of a longer old line would otherwise stay in the file.
        line.characters.fill(0);
        line.length = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), line.characters.begin());
    }
}

World emptyWorld() {
    World w{};
    world::clearWorld(w);
    // clearWorld leaves the text behind the lengths as it is, so it is zeroed here to make the
    // written files the same on every run.
    for (world::TaskLine& line : w.taskLines) line.characters.fill(0);
    return w;
}

// Every square gets the joint its walls call for, as if the world had been drawn in the editor.
void joinWalls(World& w) {
    // Joints are computed from an unchanged copy, so those already written cannot influence the
    // ones that follow.
    const World walls = w;
    for (int y = 1; y <= world::GridHeight; y += 2)
        for (int x = 1; x <= world::GridWidth; x += 2)
            put(w, x, y, world::computeJoint(walls, x, y));
}

// A rectangle of intersections walled round, with a wall between every two neighbours except
// along the open steps: corridors (a spiral, a maze) given by the steps a walker may take.
struct Step {
    int avenue, street;  // from here one step east (east = true) or north
    bool east;
    // The ordering is what std::set needs to store steps and find them again.
    auto operator<=>(const Step&) const = default;
};

// The wall between two neighbours is put up once, from its western or southern side. The
// rectangle's own edge follows, except where it coincides with the border of the city, which
// already has a wall. For avenues 5-15 and streets 1-11 that means walls east of avenues 4 and 15
// and none to the north or south.
void corridors(World& w, int a1, int s1, int a2, int s2, const std::set<Step>& open) {
    for (int a = a1; a <= a2; ++a) {
        for (int s = s1; s <= s2; ++s) {
            if (a < a2 && !open.count({a, s, true})) wallEast(w, a, s);
            if (s < s2 && !open.count({a, s, false})) wallNorth(w, a, s);
        }
    }
    for (int a = a1; a <= a2; ++a) {
        if (s1 > 1) wallNorth(w, a, s1 - 1);
        if (s2 < Streets) wallNorth(w, a, s2);
    }
    for (int s = s1; s <= s2; ++s) {
        if (a1 > 1) wallEast(w, a1 - 1, s);
        if (a2 < Avenues) wallEast(w, a2, s);
    }
}

struct Place {
    int avenue, street;
    auto operator<=>(const Place&) const = default;
};

constexpr int DeltaA[4] = {0, 1, 0, -1};  // by Direction: north, east, south, west
constexpr int DeltaS[4] = {1, 0, -1, 0};

// Turns a step in either direction into the eastward or northward form kept in the set, so one
// entry opens the way both ways. Going from (5, 3) to (4, 3) gives {4, 3, true}. The two places
// must be neighbours.
Step stepBetween(Place from, Place to) {
    if (to.avenue < from.avenue || to.street < from.street) std::swap(from, to);
    return {from.avenue, from.street, to.avenue > from.avenue};
}

// Tries the four directions until one leads from the first place to the second. Places that are
// not neighbours give 0, which is north.
int headingOf(Place from, Place to) {
    for (int d = 0; d < 4; ++d)
        if (from.avenue + DeltaA[d] == to.avenue && from.street + DeltaS[d] == to.street) return d;
    return 0;
}

struct Lesson {
    std::string name;  // 8.3 without the extension
    World start;
    World goal;
};

// The goal world: the start as it should be left, with a task text of its own that tells a
// teacher how to check a program against it (the model solution, run in the pack's directory).
World goalOf(const World& start, const std::string& name) {
    World goal = start;
    task(goal, {"Tehtävän " + name + ".KAR tavoite: tällainen kentän pitää olla lopussa.",
                "Karel vertaa jokaisen ajon lopputulosta tähän kenttään.",
                "karel-check --expect-goal " + name + ".KAR ratkaisut/" + name + ".KGB"});
    return goal;
}

Lesson walkToTheWall() {
    World w = emptyWorld();
    karel(w, 1, 1, world::DirEast);
    // The wall stands east of avenue 10, so Karel stops there after nine moves.
    for (int s = 1; s <= 3; ++s) wallEast(w, 10, s);
    task(w, {"1. Karel seisoo kadun alussa. Kävele MOVE-käskyillä seinän viereen ja",
             "sammuta Karel käskyllä TURNOFF. Ohjelma alkaa BEGINNING-OF-PROGRAM ja",
             "päättyy END-OF-PROGRAM; käskyjen väliin tulee puolipiste ;"});
    Lesson l{"01SEINA", w, goalOf(w, "01SEINA")};
    karel(l.goal, 10, 1, world::DirEast);
    return l;
}

Lesson turnRight() {
    World w = emptyWorld();
    karel(w, 1, 1, world::DirNorth);
    // The outer side of the corridor: north of street 5 and east of avenue 6. The wall east of
    // avenue 1 keeps Karel from leaving along street 1. The way is four steps north, five east and
    // three south to (6, 2), with two right turns, so Karel arrives facing south.
    for (int a = 1; a <= 6; ++a) wallNorth(w, a, 5);
    for (int s = 2; s <= 5; ++s) wallEast(w, 6, s);
    for (int s = 1; s <= 4; ++s) wallEast(w, 1, s);
    // The block that the corridor goes round.
    for (int a = 2; a <= 5; ++a) {
        wallNorth(w, a, 1);
        wallNorth(w, a, 4);
    }
    for (int s = 2; s <= 4; ++s) wallEast(w, 5, s);
    beepers(w, 6, 2, 1);
    task(w, {"2. Kulje käytävää pitkin beeperin luo ja poimi se (PICKBEEPER). Karel osaa",
             "kääntyä vain vasemmalle: tee uusi käsky TURNRIGHT, joka kääntää oikealle",
             "(DEFINE-NEW-INSTRUCTION TURNRIGHT AS BEGIN ... END;)."});
    Lesson l{"02OIKEA", w, goalOf(w, "02OIKEA")};
    karel(l.goal, 6, 2, world::DirSouth);
    beepers(l.goal, 6, 2, 0);
    return l;
}

Lesson stairs() {
    World w = emptyWorld();
    karel(w, 1, 1, world::DirEast);
    // Each round builds one step: a wall to climb at (k, k) and the floor under (k + 1, k + 1).
    // After four rounds the top is (5, 5), where the beeper lies.
    for (int k = 1; k <= 4; ++k) {
        wallEast(w, k, k);
        wallNorth(w, k + 1, k);
    }
    beepers(w, 5, 5, 1);
    task(w, {"3. Kiipeä portaat ylös ja poimi ylimmällä askelmalla oleva beeperi.",
             "Jokainen askelma kiivetään samalla tavalla: toista se käskyllä",
             "ITERATE 4 TIMES ja tee oikealle kääntymisestä oma käsky."});
    Lesson l{"03PORTA", w, goalOf(w, "03PORTA")};
    karel(l.goal, 5, 5, world::DirEast);
    beepers(l.goal, 5, 5, 0);
    return l;
}

Lesson beeperRow() {
    World w = emptyWorld();
    karel(w, 1, 3, world::DirEast);
    // Avenues 2 to 17 are 16 intersections, the $10 of the task text. The wall after avenue 17
    // ends the row, and the goal's bag holds the same 16.
    for (int a = 2; a <= 17; ++a) beepers(w, a, 3, 1);
    wallEast(w, 17, 3);
    task(w, {"4. Kadulla on rivi beepereitä, yksi joka risteyksessä, $10 kappaletta.",
             "Kerää ne kaikki pussiin. Käytä käskyä ITERATE $10 TIMES: luku $10 on",
             "heksadesimaalinen, kymmenjärjestelmässä 16."});
    Lesson l{"04RIVI", w, goalOf(w, "04RIVI")};
    karel(l.goal, 17, 3, world::DirEast, 16);
    for (int a = 2; a <= 17; ++a) beepers(l.goal, a, 3, 0);
    return l;
}

Lesson hurdles() {
    World w = emptyWorld();
    karel(w, 1, 1, world::DirEast);
    // The walls are one street high. Those east of avenues 6 and 7 leave a single intersection
    // between them, so a solution cannot count on a run-up after each hurdle.
    for (int a : {3, 6, 7, 10, 14}) wallEast(w, a, 1);
    beepers(w, 17, 1, 1);
    task(w, {"5. Juokse aitajuoksu: hyppää jokaisen aidan yli ja pysähdy maalissa olevan",
             "beeperin kohdalle ja poimi se. Aidat voivat olla missä vain: käytä",
             "WHILE NOT-NEXT-TO-A-BEEPER DO ja IF FRONT-IS-CLEAR THEN ... ELSE ..."});
    Lesson l{"05AIDAT", w, goalOf(w, "05AIDAT")};
    karel(l.goal, 17, 1, world::DirEast, 1);
    beepers(l.goal, 17, 1, 0);
    return l;
}

// Used both for the gaps in the road and for the goal's beepers, so the two cannot drift apart. A
// change in the number of holes also changes the 5 beepers left from the bag of 10.
const int Holes[] = {4, 7, 8, 12, 17};

Lesson fillHoles() {
    World w = emptyWorld();
    karel(w, 1, 2, world::DirEast, 10);
    for (int a = 1; a <= Avenues; ++a) {
        // Walls between all the intersections of street 1 make each of them a separate pit. A pit
        // is open to street 2 where the wall to the north is left out.
        if (a < Avenues) wallEast(w, a, 1);
        bool hole = false;
        for (int h : Holes) hole = hole || h == a;
        if (!hole) wallNorth(w, a, 1);
    }
    task(w, {"6. Tiessä on kuoppia. Kulje tie itään seinään asti ja täytä jokainen kuoppa",
             "yhdellä beeperillä pussistasi. Kuoppa on siellä, missä oikealla on tilaa",
             "(RIGHT-IS-CLEAR); käytä WHILE FRONT-IS-CLEAR DO."});
    Lesson l{"06KUOPA", w, goalOf(w, "06KUOPA")};
    karel(l.goal, Avenues, 2, world::DirEast, 5);
    for (int h : Holes) beepers(l.goal, h, 1, 1);
    return l;
}

// A maze of the whole city: a depth-first walk with a fixed pseudo-random sequence, so that
// every run of this program builds the same maze. Every place is reached by exactly one path.
Lesson maze() {
    unsigned long long seed = 20261223;
    auto nextRandom = [&seed](int bound) {
        // Unsigned arithmetic wraps round by definition, so the sequence does not depend on the
        // platform.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift drops the low bits, which repeat with short periods in a generator of this
        // kind, and leaves 31 bits, which fit an int.
        return static_cast<int>((seed >> 33) % static_cast<unsigned long long>(bound));
    };
    std::set<Place> visited;
    std::set<Step> open;
    // The path serves as the stack of the walk. A step is opened only to an unvisited place, so
    // the 209 intersections are joined by 208 steps without a loop.
    std::vector<Place> path{{1, 1}};
    visited.insert({1, 1});
    while (!path.empty()) {
        Place here = path.back();
        std::vector<Place> next;
        // The random number picks from this list by position, so changing the order of directions
        // would build a different maze.
        for (int d = 0; d < 4; ++d) {
            Place p{here.avenue + DeltaA[d], here.street + DeltaS[d]};
            if (p.avenue >= 1 && p.avenue <= Avenues && p.street >= 1 && p.street <= Streets &&
                !visited.count(p))
                next.push_back(p);
        }
        // A dead end: go back one place and try its remaining neighbours. The walk ends when even
        // the start has none left.
        if (next.empty()) {
            path.pop_back();
            continue;
        }
        Place p = next[static_cast<std::size_t>(nextRandom(static_cast<int>(next.size())))];
        visited.insert(p);
        open.insert(stepBetween(here, p));
        path.push_back(p);
    }
    World w = emptyWorld();
    karel(w, 1, 1, world::DirEast);
    corridors(w, 1, 1, Avenues, Streets, open);
    const Place target{Avenues, Streets};
    beepers(w, target.avenue, target.street, 1);
    task(w, {"7. Labyrintin koilliskulmassa on beeperi. Etsi se pitämällä oikea käsi",
             "seinällä: käänny oikealle aina kun voit, muuten kulje eteenpäin tai käänny",
             "vasemmalle. Poimi beeperi ja sammuta Karel sen kohdalla."});
    Lesson l{"07LABY", w, goalOf(w, "07LABY")};
    // The heading on arrival is that of the last step of the only path to the target.
    std::vector<Place> route{{1, 1}};
    std::set<Place> seen{{1, 1}};
    // Depth-first search along the open steps. The lambda gets itself as an argument because it
    // has no name to call itself by. A place that leads nowhere is taken off the route again, so
    // on success the route holds just the way from start to target.
    auto find = [&](auto&& self, Place here) -> bool {
        if (here == target) return true;
        for (int d = 0; d < 4; ++d) {
            Place p{here.avenue + DeltaA[d], here.street + DeltaS[d]};
            // Places outside the city need no check of their own, since no open step leads to
            // them.
            if (seen.count(p) || !open.count(stepBetween(here, p))) continue;
            seen.insert(p);
            route.push_back(p);
            if (self(self, p)) return true;
            route.pop_back();
        }
        return false;
    };
    find(find, {1, 1});
    // Needs at least two places on the route, which holds because the target is not the start and
    // the maze reaches every intersection.
    const int last = headingOf(route[route.size() - 2], route.back());
    karel(l.goal, target.avenue, target.street, static_cast<world::Direction>(last), 1);
    beepers(l.goal, target.avenue, target.street, 0);
    return l;
}

Lesson doublePile() {
    World w = emptyWorld();
    karel(w, 1, 1, world::DirEast, 20);
    beepers(w, 3, 1, 7);
    task(w, {"8. Kolmannessa risteyksessä on kasa beepereitä. Siirrä kasa viereiseen",
             "risteykseen itään kaksinkertaisena ja pysähdy uuden kasan kohdalle.",
             "Pussissa on beepereitä tarpeeksi. Käytä WHILE NEXT-TO-A-BEEPER DO."});
    Lesson l{"08TUPLA", w, goalOf(w, "08TUPLA")};
    beepers(l.goal, 3, 1, 0);
    beepers(l.goal, 4, 1, 14);
    // The bag ends at 20 + 7 - 14 = 13: the pile is picked up and twice its size put down.
    karel(l.goal, 4, 1, world::DirEast, 13);
    return l;
}

Lesson returnHome() {
    World w = emptyWorld();
    karel(w, 3, 4, world::DirEast);
    for (int s = 3; s <= 5; ++s) wallEast(w, 15, s);
    beepers(w, 15, 4, 1);
    task(w, {"9. Hae beeperi seinän vierestä ja tuo se lähtöpaikkaan, kasvot länteen.",
             "Älä laske askelia vaan käytä rekursiota: uusi käsky, joka kutsuu itseään",
             "(IF FRONT-IS-CLEAR THEN BEGIN MOVE; HAE; MOVE END ELSE ...)."});
    Lesson l{"09KOTI", w, goalOf(w, "09KOTI")};
    beepers(l.goal, 15, 4, 0);
    // The beeper moves from the wall to Karel's starting place, so the bag is empty at the end, as
    // karel sets it by default.
    beepers(l.goal, 3, 4, 1);
    karel(l.goal, 3, 4, world::DirWest);
    return l;
}

// A corridor that winds inwards: straight ahead while the way is free, else to the left.
Lesson spiral() {
    // An 11 by 11 square from avenue 5, street 1. With equal odd sides the walk ends in the
    // middle, at (10, 6).
    const int a1 = 5, s1 = 1, a2 = 15, s2 = 11;
    std::set<Place> visited{{a1, s1}};
    std::vector<Place> path{{a1, s1}};
    int heading = world::DirEast;
    auto inside = [&](Place p) {
        return p.avenue >= a1 && p.avenue <= a2 && p.street >= s1 && p.street <= s2 &&
               !visited.count(p);
    };
    std::set<Place> corners;
    for (;;) {
        Place here = path.back();
        Place ahead{here.avenue + DeltaA[heading], here.street + DeltaS[heading]};
        if (!inside(ahead)) {
            // Directions run clockwise, so adding 3 modulo 4 turns left: east (1) becomes north
            // (0), and north becomes west (3).
            int left = (heading + 3) % 4;
            ahead = {here.avenue + DeltaA[left], here.street + DeltaS[left]};
            // With neither the way ahead nor the left free, the walk has reached the centre. That
            // last place is not recorded as a corner.
            if (!inside(ahead)) break;
            heading = left;
            corners.insert(here);
        }
        visited.insert(ahead);
        path.push_back(ahead);
    }
    std::set<Step> open;
    // Opening just the steps between successive places leaves a wall between neighbouring turns of
    // the spiral.
    for (std::size_t i = 1; i < path.size(); ++i) open.insert(stepBetween(path[i - 1], path[i]));
    World w = emptyWorld();
    karel(w, a1, s1, world::DirEast, 40);
    corridors(w, a1, s1, a2, s2, open);
    task(w, {"10. Kulje kierteistä käytävää sen keskelle asti. Jätä beeperi jokaiseen",
             "kulmaan, jossa käännyt. Käytä kahta sisäkkäistä WHILE-silmukkaa: kulje",
             "suoraan niin kauan kuin pääset, ja käänny, jos vasemmalla on tilaa."});
    Lesson l{"10SPIRA", w, goalOf(w, "10SPIRA")};
    for (Place c : corners) beepers(l.goal, c.avenue, c.street, 1);
    // The walk makes 20 left turns, so Karel ends facing east again with 40 - 20 = 20 beepers.
    karel(l.goal, path.back().avenue, path.back().street, static_cast<world::Direction>(heading),
          40 - static_cast<int>(corners.size()));
    return l;
}

Lesson aroundTheBlock() {
    World w = emptyWorld();
    // The block covers avenues 7-12 and streets 4-6. Karel walks round it on streets 3 and 7 and
    // avenues 6 and 13.
    for (int a = 7; a <= 12; ++a) {
        wallNorth(w, a, 3);
        wallNorth(w, a, 6);
    }
    for (int s = 4; s <= 6; ++s) {
        wallEast(w, 6, s);
        wallEast(w, 12, s);
    }
    karel(w, 9, 7, world::DirEast, 1000);
    beepers(w, 9, 7, 1);
    task(w, {"11. Kierrä kortteli myötäpäivään oikea käsi seinällä ja jätä beeperi joka",
             "kulmaan, jossa käännyt. Pysähdy lähtöpaikan beeperin kohdalle kasvot itään.",
             "Varo: ilman oikeaa lopetusehtoa Karel jää kiertämään korttelia!"});
    Lesson l{"11KORTT", w, goalOf(w, "11KORTT")};
    // One beeper at each of the four turns takes the bag from 1000 to 996. The beeper at the
    // starting place stays, copied from the start.
    for (auto [a, s] : {std::pair{13, 7}, {13, 3}, {6, 3}, {6, 7}}) beepers(l.goal, a, s, 1);
    karel(l.goal, 9, 7, world::DirEast, 996);
    return l;
}

Lesson compass() {
    World w = emptyWorld();
    karel(w, 12, 4, world::DirSouth, 5);
    task(w, {"12. Karel ei tiedä, mihin suuntaan se katsoo. Käänny pohjoiseen",
             "(WHILE NOT-FACING-NORTH DO), kulje seinään, tyhjennä pussi siihen",
             "(WHILE ANY-BEEPERS-IN-BEEPERBAG DO) ja käänny lopuksi länteen."});
    Lesson l{"12KOMPA", w, goalOf(w, "12KOMPA")};
    // Going north from street 4 ends at the city's border on street 11, where all five beepers are
    // put down.
    beepers(l.goal, 12, Streets, 5);
    karel(l.goal, 12, Streets, world::DirWest, 0);
    return l;
}

// Joints are added to a copy just before writing, so the lessons place plain walls and need not
// care how these meet.
bool save(const World& w, const std::string& path) {
    World joined = w;
    joinWalls(joined);
    return world::writeWorldRecord(joined, platform::utf8ToCp437(path)).error == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: lesson-pack DIRECTORY\n", stderr);
        return 2;
    }
    const std::string directory = argv[1];
    // All lessons are built before any file is written, so a task line that is too long stops the
    // program with nothing written.
    const Lesson lessons[] = {walkToTheWall(), turnRight(), stairs(),         beeperRow(),
                              hurdles(),       fillHoles(), maze(),           doublePile(),
                              returnHome(),    spiral(),    aroundTheBlock(), compass()};
    int status = 0;
    for (const Lesson& l : lessons) {
        // The worlds are passed by pointer to avoid copying the records. The goal's name comes
        // from the world's own: 01SEINA.KAR gives 01SEINA.TAVOITE.
        for (const auto& [file, w] : {std::pair{l.name + ".KAR", &l.start},
                                      std::pair{world::goalNameOf(l.name + ".KAR"), &l.goal}}) {
            if (!save(*w, directory + "/" + file)) {
                std::fprintf(stderr, "lesson-pack: cannot write %s/%s\n", directory.c_str(),
                             file.c_str());
                // A failed file is reported and the rest are still tried. The exit status tells
                // whether any failed.
                status = 1;
            }
        }
    }
    return status;
}
