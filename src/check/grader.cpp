#include "check/grader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
#include <optional>

#include "check/check_options.h"
#include "check/program_grader.h"
#include "check/report_format.h"
#include "platform/directory_files.h"
#include "platform/file_system.h"
#include "platform/output_channel.h"
#include "platform/worker_processes.h"
#include "world/robot.h"
#include "world/world.h"
#include "world/world_goal.h"
#include "world/world_record.h"

namespace check {

namespace {

// Workers at most, whatever -j asks: each is a process and a descriptor here, and more of them
// than processors gain nothing.
constexpr std::size_t MaxJobs = 256;

// Bytes after the record are never read; that they are there at all suggests a wrong file.
std::string lengthWarning(const char* what, const std::string& path) {
    std::int64_t size = platform::fileSize(path);
    if (size <= WorldBytes) return "";
    return "karel-check: warning: " + std::string(what) + " " + printable(path) + " has " +
           std::to_string(size) + " bytes, a world file has " + std::to_string(WorldBytes) +
           "; only the first " + std::to_string(WorldBytes) + " were read\n";
}

// Two status bytes, the seconds, the length of out, out and err.
constexpr std::size_t PackedHead = 2 + sizeof(double) + sizeof(std::uint64_t);

std::string pack(const Graded& g) {
    std::string bytes = {static_cast<char>(g.status), static_cast<char>(g.resultStatus)};
    const std::uint64_t length = g.out.size();
    bytes.append(reinterpret_cast<const char*>(&g.seconds), sizeof g.seconds);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    return bytes + g.out + g.err;
}

Graded unpack(const std::string& bytes) {
    Graded g;
    std::uint64_t length = 0;
    std::memcpy(&g.seconds, bytes.data() + 2, sizeof g.seconds);
    std::memcpy(&length, bytes.data() + 2 + sizeof g.seconds, sizeof length);
    g.status = bytes[0];
    g.resultStatus = bytes[1];
    g.out = bytes.substr(PackedHead, length);
    g.err = bytes.substr(PackedHead + length);
    return g;
}

// Now as JUnit's timestamp has it: "2027-01-03T08:30:00Z".
std::string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    if (::gmtime_r(&now, &utc) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Each backup a cut save left of a file karel-check reads.
void listBackups(const platform::FileStamp& stamp, std::ostream& err) {
    for (const std::string& backup : platform::leftoverBackupsOf(stamp)) err << backupLine(backup);
}

// The rows of a program that has no result of its own: why is what ended its grading.
Graded lostRow(const std::string& file, std::size_t number, const std::string& why, bool compared,
               Format format, const ReportSubject& subject) {
    ProgramResult lost;
    lost.file = file;
    lost.outcome = Outcome::GraderFailure;
    lost.message = "grading ended without a result: " + why;
    lost.compared = compared;
    Graded g;
    g.status = g.resultStatus = statusOf(lost);
    g.out = formatResult(lost, format, number, subject);
    g.err = problem("program file", file, lost.message);
    return g;
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isProgramName(const std::string& name) {
    return name.size() > 4 && lowerCase(name.substr(name.size() - 4)) == ".kgb";
}

// A class's files in the order a teacher looks for a name: case aside, then byte by byte.
void sortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = lowerCase(a), lb = lowerCase(b);
        return la != lb ? la < lb : a < b;
    });
}

// The program files named on the command line, a directory standing for its *.KGB files.
int listPrograms(const std::vector<std::string>& arguments, std::vector<std::string>& programs,
                 std::ostream& err) {
    int status = 0;
    for (const std::string& a : arguments) {
        if (!platform::isDirectory(a)) {
            programs.push_back(a);
            continue;
        }
        std::vector<std::string> names;
        if (int error = platform::listFiles(a, names)) {
            err << problem("directory", a, "cannot be read: " + platform::errorText(error));
            status = 2;
            continue;
        }
        std::size_t before = programs.size();
        sortNames(names);
        for (const std::string& name : names) {
            const std::string path = a.back() == '/' ? a + name : a + "/" + name;
            if (isProgramName(name))
                programs.push_back(path);
            else if (name.ends_with(".backup") && platform::isLeftoverBackup(path))
                err << backupLine(path);
        }
        if (programs.size() == before) {
            err << problem("directory", a, "holds no program files (*.KGB)");
            status = 2;
        }
    }
    return status;
}

// Worker processes cost a fork each (a few milliseconds for them all) and a round trip per
// program (tens of microseconds, more than grading a small program takes), so for a class of
// small programs one process is fastest. Without -j the programs are graded here, one after the
// other, until grading has taken long enough that a hitch of the machine cannot be mistaken for
// work, and the programs done show that each takes long enough for workers to gain on the round
// trip even on two processors and that the rest will pay for starting them; then the rest goes
// to one worker per processor.
constexpr auto SerialAtLeast = std::chrono::milliseconds(20);
constexpr auto ProgramWorthAWorker = std::chrono::microseconds(200);
constexpr auto RestWorthWorkers = std::chrono::milliseconds(10);

void gradeWhereItPays(std::size_t count, const std::function<Graded(std::size_t)>& gradeHere,
                      const std::function<void(Graded)>& report,
                      const std::function<std::string(std::size_t)>& task,
                      const std::function<void(std::size_t, const platform::TaskOutcome&)>& collect,
                      const std::function<void()>& beforeWorkers) {
    const std::size_t processors = platform::availableProcessors();
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    while (done < count) {
        report(gradeHere(done));
        ++done;
        const std::size_t rest = count - done;
        if (processors < 2 || rest < 2) continue;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto each = elapsed / done;
        if (elapsed >= SerialAtLeast && each >= ProgramWorthAWorker &&
            each * rest >= RestWorthWorkers)
            break;
    }
    if (done == count) return;
    beforeWorkers();
    const std::size_t first = done;
    platform::runInWorkers(
        count - first, processors, [&](std::size_t i) { return task(first + i); },
        [&](std::size_t i, const platform::TaskOutcome& outcome) { collect(first + i, outcome); });
}

// The goal beside the world: its goal name, or the one entry of that directory that has the
// name case aside (as karel itself finds it); empty, with the reason in why, when there is none.
std::string goalBeside(const std::string& worldFile, std::string& why) {
    const std::string goal = world::goalNameOf(worldFile);
    if (goal.empty()) {
        why = "is a goal world itself: give the world of the task";
        return "";
    }
    if (platform::fileSize(goal) >= 0) return goal;
    const std::size_t slash = goal.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : goal.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? goal : goal.substr(slash + 1);
    std::vector<std::string> names;
    std::vector<std::string> matches;
    if (platform::listFiles(directory, names) == 0)
        for (const std::string& n : names)
            if (lowerCase(n) == lowerCase(name)) matches.push_back(n);
    if (matches.size() == 1)
        return slash == std::string::npos ? matches[0] : directory + matches[0];
    why = "has no goal world: " + printable(goal) + " does not exist";
    return "";
}

int gradeAll(Options options, std::ostream& out, std::ostream& err) {
    world::World start{};
    std::optional<world::World> goal;
    platform::FileStamp stamp;
    if (int error = world::readWorldRecord(start, options.worldFile, &stamp, platform::Names::Os)) {
        err << problem("world file", options.worldFile, reasonOf(error, options.worldFile));
        return 2;
    }
    listBackups(stamp, err);
    err << lengthWarning("world file", options.worldFile);
    if (options.expectGoal) {
        std::string why;
        options.goalFile = goalBeside(options.worldFile, why);
        if (options.goalFile->empty()) {
            err << problem("world file", options.worldFile, why);
            return 2;
        }
    }
    if (options.goalFile) {
        if (int error = world::readWorldRecord(goal.emplace(), *options.goalFile, &stamp,
                                               platform::Names::Os)) {
            err << problem("goal world file", *options.goalFile,
                           reasonOf(error, *options.goalFile));
            return 2;
        }
        listBackups(stamp, err);
        err << lengthWarning("goal world file", *options.goalFile);
    }
    std::vector<std::string> programs;
    int status = listPrograms(options.programFiles, programs, err);
    if (options.saveFinal && programs.size() != 1) {
        err << "karel-check: --save-final takes exactly one program\n";
        return 2;
    }
    if (programs.empty()) return status;

    const ReportSubject subject{options.worldFile, options.goalFile.value_or(""),
                                options.format == Format::Junit ? timestampNow() : ""};
    const ProgramGrader grader(options, start, goal, subject);
    // What each program's rows are when memory runs out while it is graded, made while there
    // is memory: from then on nothing on the way to the report allocates (the streams write
    // within room of their own, the results are moved), so every program graded has its rows.
    std::vector<Graded> outOfMemory;
    std::vector<std::string> outOfMemoryPacked;
    outOfMemory.reserve(programs.size());
    outOfMemoryPacked.reserve(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        outOfMemory.push_back(lostRow(programs[i], i + 1, "out of memory", goal.has_value(),
                                      options.format, subject));
        outOfMemoryPacked.push_back(pack(outOfMemory.back()));
    }
    // JUnit's totals stand on its opening tags, so its document is written whole at the end.
    const bool holdBack = options.format == Format::Junit;
    std::vector<std::string> heldBack;
    heldBack.reserve(holdBack ? programs.size() : 0);
    ReportTotals totals;
    if (!holdBack) out << formatHeader(options.format, programs.size());
    auto gradeHere = [&](std::size_t i) {
        try {
            return grader.grade(programs[i], i + 1);
        } catch (const std::bad_alloc&) {
            return std::move(outOfMemory[i]);
        }
    };
    auto report = [&](Graded g) {
        totals.count(g.resultStatus);
        totals.seconds += g.seconds;
        if (holdBack) {
            heldBack.push_back(std::move(g.out));
        } else {
            out << g.out;
        }
        if (!g.err.empty()) {
            out.flush();  // a message follows the lines before it on a shared terminal
            err << g.err;
        }
        status = std::max(status, g.status);
    };
    // In a worker, whatever fails to allocate on the way out leaves the prepared rows.
    auto task = [&](std::size_t i) {
        try {
            return pack(gradeHere(i));
        } catch (const std::bad_alloc&) {
            return std::move(outOfMemoryPacked[i]);
        }
    };
    auto collect = [&](std::size_t i, const platform::TaskOutcome& outcome) {
        try {
            report(outcome.completed ? unpack(outcome.result)
                                     : lostRow(programs[i], i + 1, outcome.failure,
                                               goal.has_value(), options.format, subject));
        } catch (const std::bad_alloc&) {
            report(std::move(outOfMemory[i]));
        }
    };
    // Nothing written so far may stay in a buffer that a worker inherits.
    auto flushBoth = [&] {
        err.flush();
        out.flush();
    };
    flushBoth();
    const std::size_t jobs = std::min(options.jobs, MaxJobs);
    if (jobs == 1 || programs.size() == 1)
        for (std::size_t i = 0; i < programs.size(); ++i) report(gradeHere(i));
    else if (jobs > 1)
        platform::runInWorkers(programs.size(), jobs, task, collect);
    else
        gradeWhereItPays(programs.size(), gradeHere, report, task, collect, flushBoth);
    if (holdBack) {
        out << formatHeader(options.format, programs.size(), subject, totals);
        for (const std::string& rows : heldBack) out << rows;
        out << formatFooter(options.format);
    }
    return status;
}

}  // namespace

int runCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parseOptions(arguments);
    int status = 0;
    if (parsed.options.help) {
        out << UsageText;
    } else if (parsed.options.version) {
        out << "karel-check " KAREL_VERSION "\n";
    } else if (!parsed.error.empty()) {
        err << "karel-check: " << parsed.error << "\n\n" << UsageText;
        return 2;
    } else {
        try {
            status = gradeAll(parsed.options, out, err);
        } catch (const std::bad_alloc&) {
            // Nothing to allocate: what was graded is written already.
            err << "karel-check: out of memory\n";
            status = 2;
        }
    }
    out.flush();
    if (!out) {
        std::string reason = platform::writeFailure(out);
        // One line in one piece, whatever else shares standard error.
        err << "karel-check: the results could not be written" +
                   (reason.empty() ? "" : ": " + reason) + "\n";
        err.flush();
        return 2;
    }
    return status;
}

}  // namespace check
