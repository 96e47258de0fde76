// Programs graded side by side on threads of one process give the bytes each gives graded
// alone: the grader keeps nothing between programs and shares nothing but what it was made with.
#include "check/program_grader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "support/side_by_side.h"
#include "support/temp_dir.h"
#include "world/robot.h"
#include "world/world.h"

namespace {

std::string program(const std::string& body) {
    return "BEGINNING-OF-PROGRAM\r\n" + body + "\r\nEND-OF-PROGRAM\r\n";
}

TEST(ProgramGrader, ProgramsGradedSideBySideGiveWhatEachGivesAlone) {
    testing_support::TempDir dir;
    // One of each kind of row: right, wrong, failing, running away, not compiling, cut on
    // loading (a note on standard error) and missing.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"right.kgb", program("ITERATE 4 TIMES MOVE; PUTBEEPER; TURNOFF")},
        {"wrong.kgb", program("MOVE; TURNLEFT; MOVE; PUTBEEPER; TURNOFF")},
        {"fails.kgb", program("PICKBEEPER")},
        {"loops.kgb", program("WHILE FRONT-IS-CLEAR DO BEGIN MOVE; TURNLEFT; TURNLEFT END")},
        {"error.kgb", program("IF FRONT-IS-CLEAR MOVE")},
        {"cut.kgb", program("MOVE;" + std::string(90, ' ') + "MOVE; TURNOFF")},
    };
    std::vector<std::string> paths;
    for (const auto& [name, text] : files) {
        dir.write(name, text);
        paths.push_back(dir.at(name));
    }
    paths.push_back(dir.at("missing.kgb"));

    world::World start{};
    world::clearWorld(start);
    start.beeperBag = 5;
    std::optional<world::World> goal = start;
    goal->cells[world::cellIndex(start.karelX + 4, start.karelY)] = 1;
    goal->karelX = start.karelX + 4;
    goal->beeperBag = 4;
    const check::ReportSubject subject{dir.at("start.kar"), dir.at("goal.kar")};

    for (const check::Format format :
         {check::Format::Text, check::Format::Csv, check::Format::Json, check::Format::Junit}) {
        check::Options options;
        options.maxSteps = 20000;
        options.format = format;
        options.show = format == check::Format::Text;
        const check::ProgramGrader grader(options, start, goal, subject);
        std::vector<check::Graded> alone;
        std::mutex lock;
        std::string differences;
        for (std::size_t i = 0; i < paths.size(); ++i)
            alone.push_back(grader.grade(paths[i], i + 1));
        ASSERT_NE(alone[0].out, alone[1].out);
        ASSERT_FALSE(alone[5].err.empty());

        const std::vector<int> failures =
            testing_support::failuresSideBySide(paths.size(), [&](std::size_t i) {
                const check::Graded g = grader.grade(paths[i], i + 1);
                // JUnit's times are the one thing that differs from one grading to the next.
                static const std::regex time(" time=\"[0-9.]*\"");
                const bool same = std::regex_replace(g.out, time, "") ==
                                      std::regex_replace(alone[i].out, time, "") &&
                                  g.err == alone[i].err && g.status == alone[i].status &&
                                  g.resultStatus == alone[i].resultStatus;
                if (!same) {
                    const std::lock_guard<std::mutex> hold(lock);
                    differences +=
                        paths[i] + ":\n" + g.out + g.err + "alone:\n" + alone[i].out + alone[i].err;
                }
                return same;
            });
        EXPECT_EQ(failures, std::vector<int>(failures.size(), 0))
            << "format " << static_cast<int>(format) << "\n"
            << differences;
    }
}

}  // namespace
