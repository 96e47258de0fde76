// Grading a course: 1,000 pupils' programs of one exercise (collect the beepers of the first
// street and stop at the wall) with karel-check, one at a time and on every processor.
// With --walk [KAREL-CHECK...]: only the rate of one long program, the walk that bench_run runs
// on the screen, graded by this build's karel-check or those given (other builds', to set them
// side by side), beside the same walk done by a tight C loop in this process.
// With --empty-world FILE: only writes the world that karel starts with, for the walk in
// karel-check beside the binary's (bench/tmux_pair.sh).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_walk.h"
#include "platform/worker_processes.h"
#include "world/robot.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

const std::string Checker = std::string(KAREL_BINARY) + "-check";

void writeWorld(const fs::path& path, const world::World& w) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&w), sizeof w);
}

// What a class hands in: mostly right, some wrong in the usual ways, a few that never end.
std::string pupilsProgram(int pupil) {
    const std::string pad(static_cast<std::size_t>(pupil % 4), ' ');
    std::string body;
    switch (pupil % 20) {
        case 0:
        case 1:  // a new instruction, a loop inside a loop
            return "BEGINNING-OF-PROGRAM\r\n DEFINE-NEW-INSTRUCTION collect AS\r\n" + pad +
                   "  WHILE NEXT-TO-A-BEEPER DO PICKBEEPER;\r\n BEGINNING-OF-EXECUTION\r\n" + pad +
                   "  collect;\r\n  WHILE FRONT-IS-CLEAR DO BEGIN MOVE; collect END;\r\n" +
                   "  TURNOFF\r\n END-OF-EXECUTION\r\nEND-OF-PROGRAM\r\n";
        case 2:
        case 3:
        case 4:  // counted steps
            body = "ITERATE 18 TIMES BEGIN MOVE; WHILE NEXT-TO-A-BEEPER DO PICKBEEPER END;";
            break;
        case 5:  // IF instead of WHILE: the double pile keeps a beeper
            body = "WHILE FRONT-IS-CLEAR DO BEGIN MOVE; IF NEXT-TO-A-BEEPER THEN PICKBEEPER END;";
            break;
        case 6:  // one step too many
            body = "ITERATE 19 TIMES BEGIN MOVE; WHILE NEXT-TO-A-BEEPER DO PICKBEEPER END;";
            break;
        case 7:  // MOVE forgotten: never ends
            body = "WHILE FRONT-IS-CLEAR DO IF NEXT-TO-A-BEEPER THEN PICKBEEPER;";
            break;
        case 8:  // THEN forgotten
            body = "WHILE FRONT-IS-CLEAR DO BEGIN MOVE; IF NEXT-TO-A-BEEPER PICKBEEPER END;";
            break;
        case 9:  // walks past everything
            body = "WHILE FRONT-IS-CLEAR DO MOVE;";
            break;
        default:
            body = "WHILE FRONT-IS-CLEAR DO BEGIN MOVE; WHILE NEXT-TO-A-BEEPER DO PICKBEEPER END;";
    }
    return "BEGINNING-OF-PROGRAM\r\n" + pad + body + "\r\n" + pad + "TURNOFF\r\nEND-OF-PROGRAM\r\n";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds for one karel-check run with -j jobs (0: karel-check's own choice); its standard
// output goes to out.
double grade(const fs::path& dir, std::size_t jobs, const fs::path& out,
             const std::string& programs = "class") {
    const std::string option = jobs > 0 ? " -j " + std::to_string(jobs) : "";
    const std::string command = "'" + Checker + "'" + option + " --expect '" +
                                (dir / "goal.kar").string() + "' '" + (dir / "start.kar").string() +
                                "' '" + (dir / programs).string() + "' > '" + out.string() + "'";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        std::printf("unexpected exit status %d\n", status);
    return took.count();
}

// The walk as a tight C loop does it, for the measure of the rest: the program's statements
// as C statements on Karel's coordinates, each test and move the robot's own (world/robot.h,
// as a run had them before Karel became a cell index): no dispatch, nothing counted. Never
// inlined and on a world it reads from memory, so that the compiler cannot know the walk's
// length. Gives the moves made.
[[gnu::noinline]] long long tightWalk(world::World& w, int rounds) {
    world::Karel karel = world::karelIn(w);
    long long moves = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int sweep = 0; sweep < 1000; ++sweep) {
            while (world::frontIsClear(w, karel)) {
                if (!world::moveKarel(w, karel)) return -1;
                ++moves;
            }
            world::turnLeft(karel);  // TURNAROUND
            world::turnLeft(karel);
        }
    }
    world::storeKarel(w, karel);
    return moves;
}

// The same with Karel as one cell index and the step of its heading: a move is a load, a
// compare and an add, about a cycle; the floor under any interpreter.
[[gnu::noinline]] long long indexWalk(world::World& w, int rounds) {
    static constexpr int Step[] = {-world::GridWidth, 1, world::GridWidth, -1};
    const std::uint8_t* const cells = w.cells.data();
    int cell = world::cellIndex(w.karelX, w.karelY);
    int direction = w.direction & 3;
    long long moves = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int sweep = 0; sweep < 1000; ++sweep) {
            while (!world::isWall(cells[cell + Step[direction]])) {
                cell += 2 * Step[direction];
                ++moves;
            }
            direction = (direction + 2) & 3;
        }
    }
    w.karelX = static_cast<std::int16_t>(cell % world::GridWidth + 1);
    w.direction = static_cast<std::uint8_t>(direction);
    return moves;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The walk by each karel-check given and by the tight C loop, in alternating rounds so that
// the machine's load falls on all alike: each karel-check's instructions per second (the
// instructions it reports over the time of the whole process, its start included) and its
// speed as a share of the C loop's (the C loop's time over its time), the median and the best
// of the rounds.
int walkRate(const fs::path& dir, const std::vector<std::string>& checkers, int rounds) {
    world::World start{};
    world::clearWorld(start);
    writeWorld(dir / "empty.kar", start);
    {
        std::ofstream program(dir / "walk.kgb", std::ios::binary);
        for (const std::string& line : bench::walk(bench::RoundsPlain)) program << line << "\r\n";
    }
    std::vector<std::vector<double>> seconds(checkers.size());
    std::vector<double> tight, index;
    long long instructions = 0;
    for (int round = 0; round < rounds; ++round) {
        for (auto [walk, times] : {std::pair{&tightWalk, &tight}, std::pair{&indexWalk, &index}}) {
            world::World w = start;
            auto begin = std::chrono::steady_clock::now();
            const long long moves = walk(w, bench::RoundsPlain);
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            if (moves != 18LL * 1000 * bench::RoundsPlain) return 1;
            times->push_back(took.count());
        }
        for (std::size_t c = 0; c < checkers.size(); ++c) {
            const std::string command =
                "'" + checkers[c] + "' --max-steps 1000000000 --format csv '" +
                (dir / "empty.kar").string() + "' '" + (dir / "walk.kgb").string() + "' > '" +
                (dir / "walk.csv").string() + "'";
            auto begin = std::chrono::steady_clock::now();
            if (std::system(command.c_str()) != 0) return 1;
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            // The instructions are the sixth field of the data row, as in bench_run's figures.
            const std::string csv = readAll(dir / "walk.csv");
            std::size_t field = csv.find('\n');
            for (int comma = 0; comma < 5 && field != std::string::npos; ++comma)
                field = csv.find(',', field + 1);
            if (field == std::string::npos) return 1;
            instructions = std::stoll(csv.substr(field + 1));
            seconds[c].push_back(took.count());
        }
    }
    const double tightMedian = median(tight);
    const double tightBest = *std::min_element(tight.begin(), tight.end());
    std::printf("the tight C loop on the walk: %.3f s (best %.3f s) over %d rounds\n", tightMedian,
                tightBest, rounds);
    std::printf("  (with Karel as a cell index: %.4f s, best %.4f s)\n", median(index),
                *std::min_element(index.begin(), index.end()));
    for (std::size_t c = 0; c < checkers.size(); ++c) {
        const double m = median(seconds[c]);
        const double best = *std::min_element(seconds[c].begin(), seconds[c].end());
        std::printf("%s: %.3f s (best %.3f s), %.2f (best %.2f) of the C loop's speed\n",
                    checkers[c].c_str(), m, best, tightMedian / m, tightBest / best);
    }
    // The last line as before: the first karel-check's best rate.
    const double best = *std::min_element(seconds[0].begin(), seconds[0].end());
    std::printf("karel-check on the walk: %lld instructions: %12.0f instructions/s\n", instructions,
                static_cast<double>(instructions) / best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--empty-world") {
        world::World empty{};
        world::clearWorld(empty);
        writeWorld(argv[2], empty);
        return std::ifstream(argv[2]) ? 0 : 1;
    }
    char pattern[] = "/tmp/karel-bench-check-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    if (argc > 1 && std::string(argv[1]) == "--walk") {
        std::vector<std::string> checkers(argv + 2, argv + argc);
        if (checkers.empty()) checkers.push_back(Checker);
        const int status = walkRate(dir, checkers, checkers.size() > 1 ? 7 : bench::Repeats);
        fs::remove_all(dir);
        return status;
    }
    world::World start{};
    world::clearWorld(start);
    for (int x = 6; x <= 36; x += 6) start.cells[world::cellIndex(x, 22)] = x == 18 ? 2 : 1;
    writeWorld(dir / "start.kar", start);
    world::World goal{};
    world::clearWorld(goal);
    goal.karelX = 38;
    writeWorld(dir / "goal.kar", goal);
    fs::create_directory(dir / "class");
    constexpr int Pupils = 1000;
    for (int pupil = 1; pupil <= Pupils; ++pupil) {
        char name[32];
        std::snprintf(name, sizeof name, "pupil%04d.kgb", pupil);
        std::ofstream(dir / "class" / name, std::ios::binary) << pupilsProgram(pupil);
    }
    // The same class all right: small programs, where workers cost more than they gain.
    fs::create_directory(dir / "right");
    for (int pupil = 1; pupil <= Pupils; ++pupil) {
        char name[32];
        std::snprintf(name, sizeof name, "pupil%04d.kgb", pupil);
        std::ofstream(dir / "right" / name, std::ios::binary) << pupilsProgram(10);
    }
    const std::size_t processors = platform::availableProcessors();
    double one = grade(dir, 1, dir / "one.txt");
    double all = grade(dir, processors, dir / "all.txt");
    double chosen = grade(dir, 0, dir / "chosen.txt");
    const std::string results = readAll(dir / "one.txt");
    const bool same = results == readAll(dir / "all.txt") && results == readAll(dir / "chosen.txt");
    std::printf(
        "%d programs, one exercise: -j 1 %.3f s, -j %zu %.3f s (%.1f times as fast), "
        "without -j %.3f s; results %s (%zu bytes)\n",
        Pupils, one, processors, all, one / all, chosen, same ? "identical" : "DIFFERENT",
        results.size());
    // The best of a few runs each: a small class's times are milliseconds.
    double rightOne = 1e9, rightAll = 1e9, rightChosen = 1e9;
    for (int run = 0; run < 5; ++run) {
        rightOne = std::min(rightOne, grade(dir, 1, dir / "one.txt", "right"));
        rightAll = std::min(rightAll, grade(dir, processors, dir / "all.txt", "right"));
        rightChosen = std::min(rightChosen, grade(dir, 0, dir / "chosen.txt", "right"));
    }
    std::printf("%d right programs: -j 1 %.1f ms, -j %zu %.1f ms, without -j %.1f ms\n", Pupils,
                rightOne * 1000, processors, rightAll * 1000, rightChosen * 1000);
    fs::remove_all(dir);
    return 0;
}
