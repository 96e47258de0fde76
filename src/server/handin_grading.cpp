/*
 * Grades one hand-in by sending it to a worker process and reading the answer back, both as CBOR.
 * Grading::grade runs in the server: it encodes the request, waits for the pool and decodes the
 * reply. gradeEncoded runs in the worker: it puts the files in memory, calls the grader and
 * encodes the result. The two sides share only the key names, which must stay the same in both. A
 * failure on either side of the exchange becomes an ordinary failed result through lost, except
 * when no worker took the job.
 */
#include "server/handin_grading.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "check/goal_grading.h"
#include "platform/byte_files.h"
#include "platform/process_pool.h"

namespace server {

namespace {

using nlohmann::json;

// A worker is given this much more than the grader's own time limit before it is stopped.
constexpr auto Grace = std::chrono::seconds(5);

// Worlds and programs are raw bytes, not UTF-8 text, so they travel as CBOR byte strings.
json::binary_t binary(const std::string& s) {
    return json::binary_t(std::vector<std::uint8_t>(s.begin(), s.end()));
}

std::string bytesOf(const json& j) {
    const auto& b = j.get_binary();
    return std::string(b.begin(), b.end());
}

// The pupil's words for a result, as the run's own goal check shows them on the screen.
std::string messageOf(const check::ProgramResult& r, bool solved) {
    using check::Outcome;
    if (solved) return "Tehtävä ratkaistu!";
    switch (r.outcome) {
        case Outcome::CompileError:
            return "Ohjelmassa on virhe rivillä " + std::to_string(r.line) + ": " + r.message;
        case Outcome::TurnedOff:
        case Outcome::Finished:
            // The count is given only when there are more differences than the two announced: five
            // give "Eroja on 5, ensimmäiset kaksi:", while two give the plain sentence.
            if (r.differences.size() <= 2) return "Tehtävää ei ole vielä ratkaistu:";
            return "Tehtävää ei ole vielä ratkaistu. Eroja on " +
                   std::to_string(r.differences.size()) + ", ensimmäiset kaksi:";
        case Outcome::StepLimit:
            return "Ohjelma ei pysähtynyt: askelraja ylittyi.";
        case Outcome::TimeLimit:
            return "Ohjelma ei pysähtynyt: aikaraja ylittyi.";
        case Outcome::Unreadable:
        case Outcome::GraderFailure:
            return "Ohjelmaa ei voitu tarkistaa.";
        default:
            return "Ohjelman ajo keskeytyi: " + r.message;
    }
}

json encodeResult(const GradeResult& g) {
    return {{"solved", g.solved},           {"verdict", g.verdict}, {"message", g.message},
            {"differences", g.differences}, {"steps", g.steps},     {"status", g.status}};
}

// A missing key or a wrong type throws here; grade catches it and answers with lost, so a
// half-readable reply never passes as a result.
GradeResult decodeResult(const json& j) {
    GradeResult g;
    g.solved = j.at("solved").get<bool>();
    g.verdict = j.at("verdict").get<std::string>();
    g.message = j.at("message").get<std::string>();
    g.differences = j.at("differences").get<std::vector<std::string>>();
    g.steps = j.at("steps").get<std::int64_t>();
    g.status = j.at("status").get<std::string>();
    return g;
}

// solved stays false and steps 0 from the defaults. The reason goes only into the status line; the
// pupil's message is the same for every cause.
GradeResult lost(const std::string& file, const std::string& why) {
    GradeResult g;
    g.verdict = "väärin";
    g.message = "Ohjelman tarkistus keskeytyi: se vei liikaa aikaa tai muistia.";
    g.status = file + ": grading ended without a result: " + why + " | väärin\n";
    return g;
}

}  // namespace

// The length must exceed 4, so something stands before the ending. "tehtava1.kgb" comes back as
// typed, since only a copy of the ending is upper-cased; "a/b.KGB", ".x.KGB" and a name of 65
// characters all become OHJELMA.KGB.
std::string programFileName(const std::string& file) {
    bool plain = file.size() > 4 && file.size() <= 64;
    for (char c : file)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            plain = false;
    if (plain) {
        std::string ending = file.substr(file.size() - 4);
        for (char& c : ending) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ending == ".KGB" && file[0] != '.') return file;
    }
    return "OHJELMA.KGB";
}

std::string gradeEncoded(const std::string& request) {
    GradeResult g;
    try {
        const json in = json::from_cbor(request);
        const std::string file = programFileName(in.at("file").get<std::string>());
        // The memory files are named objects so that they outlive the grader's call, which gets
        // only their paths.
        const platform::MemoryFile world(bytesOf(in.at("world")));
        const platform::MemoryFile goal(bytesOf(in.at("goal")));
        const platform::MemoryFile program(bytesOf(in.at("program")));
        const check::GoalGraded graded = check::gradeAgainstGoal(
            world.path(), goal.path(), program.path(), in.at("max_steps").get<std::int64_t>(),
            in.at("timeout").get<double>());
        const check::ProgramResult& r = graded.result;
        // The line names the program as the pupil did, not by the file in memory.
        check::ProgramResult named = r;
        named.file = file;
        // Both are needed: when the grading itself did not take place, the result's own status
        // says nothing about the goal, and the verdict and status line below likewise fall back.
        g.solved = graded.graded && check::statusOf(r) == 0;
        g.verdict = graded.graded ? check::verdictOf(r) : "väärin";
        g.message = messageOf(r, g.solved);
        g.differences = r.differences;
        g.steps = r.steps;
        g.status =
            graded.graded ? check::formatResult(named, check::Format::Text, 1) : graded.problems;
    } catch (const std::exception& e) {
        // Even a request that cannot be decoded gets an encoded answer, so the exception does not
        // end the worker. The name is fixed because the request's own may not have been read.
        g = lost("OHJELMA.KGB", e.what());
    }
    const std::vector<std::uint8_t> bytes = json::to_cbor(encodeResult(g));
    return std::string(bytes.begin(), bytes.end());
}

Grading::Grading(std::vector<std::string> command, std::size_t workers, GradingLimits l,
                 std::size_t maxWaiting)
    : limits(l),
      pool(std::make_unique<platform::ProcessPool>(std::move(command), workers, maxWaiting)) {}

// Defined here, where ProcessPool is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
Grading::~Grading() = default;

std::size_t Grading::workers() const { return pool->size(); }

std::variant<GradeResult, Grading::NotGraded> Grading::grade(const GradeRequest& request) {
    const json in = {{"world", binary(request.world)},     {"goal", binary(request.goal)},
                     {"program", binary(request.program)}, {"file", request.file},
                     {"max_steps", limits.maxSteps},       {"timeout", limits.timeoutSeconds}};
    const std::vector<std::uint8_t> bytes = json::to_cbor(in);
    // The grader should reach its own limit first and report it properly; the pool's limit is for
    // a worker that does not. With the default 10 seconds the pool waits 15000 ms.
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::duration<double>(limits.timeoutSeconds)) +
                       Grace;
    const platform::ProcessPool::Reply reply =
        pool->call(std::string(bytes.begin(), bytes.end()), limit);
    // Not the program's doing: the pupil is asked to try again, and nothing is kept.
    if (reply.end == platform::ProcessPool::End::Busy) return NotGraded::Busy;
    if (reply.end == platform::ProcessPool::End::Unstarted) return NotGraded::Unreachable;
    const std::string file = programFileName(request.file);
    // Must come after the two tests above: every other ending without an answer is counted against
    // the program and returned as a result, not as NotGraded.
    if (reply.end != platform::ProcessPool::End::Answered) return lost(file, reply.failure);
    try {
        return decodeResult(json::from_cbor(reply.bytes));
    } catch (const std::exception& e) {
        return lost(file, e.what());
    }
}

}  // namespace server
