// Grading a course: 1,000 pupils' programs of one exercise (collect the beepers of the first
// street and stop at the wall) with karel-check, one at a time and on every processor.
// With --walk [KAREL-CHECK]: only the rate of one long program, the walk that bench_run runs on
// the screen, graded by this build's karel-check or the one given (another build's, to set
// the two side by side).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_walk.h"
#include "platform/worker_processes.h"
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

// Instructions per second of karel-check on the walk, the best of bench::Repeats runs: the
// instructions it reports over the time of the whole process, its start included.
int walkRate(const fs::path& dir, const std::string& checker) {
    world::World start{};
    world::clearWorld(start);
    writeWorld(dir / "empty.kar", start);
    {
        std::ofstream program(dir / "walk.kgb", std::ios::binary);
        for (const std::string& line : bench::walk(bench::RoundsPlain)) program << line << "\r\n";
    }
    const std::string command = "'" + checker + "' --max-steps 1000000000 --format csv '" +
                                (dir / "empty.kar").string() + "' '" + (dir / "walk.kgb").string() +
                                "' > '" + (dir / "walk.csv").string() + "'";
    double best = 0;
    long long instructions = 0;
    for (int run = 0; run < bench::Repeats; ++run) {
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
        best = std::max(best, static_cast<double>(instructions) / took.count());
    }
    std::printf("karel-check on the walk: %lld instructions: %12.0f instructions/s\n", instructions,
                best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/karel-bench-check-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    if (argc > 1 && std::string(argv[1]) == "--walk") {
        const int status = walkRate(dir, argc > 2 ? argv[2] : Checker);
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
