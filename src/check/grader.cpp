#include "check/grader.h"

#include <sys/stat.h>

#include <optional>

#include "check/check_options.h"
#include "check/world_report.h"
#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "runtime/interpreter.h"
#include "text/editor_pane.h"
#include "text/program_files.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_files.h"

namespace check {

namespace {

// The readers report a disk error in a box that waits for a key; here one key is ready to
// close it, and the result tells what happened.
class Readers {
  public:
    explicit Readers(platform::HeadlessConsole& headless) : console(headless) {}

    bool readWorld(const std::string& path, world::World& w) {
        console.pushKey({0x1B, false});
        bool read = world::readWorldFile(w, platform::utf8ToCp437(path));
        console.clearKeys();
        return read;
    }

    bool readProgram(const std::string& path) {
        console.pushKey({0x1B, false});
        bool read = text::readProgramFile(platform::utf8ToCp437(path));
        console.clearKeys();
        return read;
    }

    bool writeWorld(const std::string& path, const world::World& w) {
        console.pushKey({0x1B, false});
        bool written = world::writeWorldFile(w, platform::utf8ToCp437(path));
        console.clearKeys();
        return written;
    }

  private:
    platform::HeadlessConsole& console;
};

std::string unreadable(const std::string& path, const char* what, bool isWorld) {
    struct stat info {};
    std::string reason = "cannot be read";
    if (stat(path.c_str(), &info) != 0) {
        reason = "does not exist";
    } else if (S_ISDIR(info.st_mode)) {
        reason = "is a directory";
    } else if (isWorld && info.st_size < static_cast<off_t>(sizeof(world::World))) {
        reason = "is not a world file: it has " + std::to_string(info.st_size) +
                 " bytes, a world file has " + std::to_string(sizeof(world::World));
    }
    return "karel-check: " + std::string(what) + " " + path + " " + reason + "\n";
}

std::string outcomeText(const runtime::RunResult& result) {
    switch (result.end) {
        case runtime::RunEnd::Finished:
            return "ohjelma päättyi ilman TURNOFFia";
        case runtime::RunEnd::StepLimit:
            return "askelraja ylittyi";
        default:
            return platform::cp437ToUtf8(result.message);
    }
}

bool runFailed(const runtime::RunResult& result) {
    return result.end == runtime::RunEnd::Failed || result.end == runtime::RunEnd::StepLimit ||
           result.end == runtime::RunEnd::Interrupted;
}

std::string describeEnd(const std::string& file, const runtime::RunResult& result) {
    const world::World& w = world::workingWorld;
    const int x = w.karelX;
    const int y = w.karelY;
    const std::int32_t bag = w.beeperBag;
    std::string line = file + ": " + outcomeText(result);
    line += " | käskyjä " + std::to_string(result.instructions);
    line += " | x " + std::to_string(x) + ", y " + std::to_string(y);
    line += " (katu " + std::to_string(streetOf(y)) + ", avenue " + std::to_string(avenueOf(x));
    line += ") | suunta " + headingName(w.direction);
    line += " | pussissa " + std::to_string(bag);
    return line;
}

std::string verdict(const std::vector<std::string>& found) {
    if (found.empty()) return " | oikein";
    std::string line = " | väärin: ";
    for (std::size_t i = 0; i < found.size(); ++i) line += (i ? "; " : "") + found[i];
    return line;
}

struct Grading {
    const Options& options;
    const world::World& start;
    const std::optional<world::World>& goal;
    Readers& readers;
    std::ostream& out;
    std::ostream& err;
};

// 0 when the program compiled, ran without failing and matched; 1 otherwise; 2 when its file
// could not be read.
int gradeProgram(const Grading& g, const std::string& file) {
    if (!g.readers.readProgram(file)) {
        g.err << unreadable(file, "program file", false);
        return 2;
    }
    // Graded as Karel would load it, but the grader must know the file was not all read.
    const text::LoadCut& cut = text::lastLoadCut;
    if (cut.linesDropped)
        g.err << "karel-check: program file " << file << ": lines beyond 999 were not read\n";
    if (cut.cutLines > 0) {
        g.err << "karel-check: program file " << file << ": line " << cut.firstCutLine
              << " was cut to 80 characters";
        if (cut.cutLines > 1) g.err << " (and " << cut.cutLines - 1 << " more lines)";
        g.err << "\n";
    }
    if (!compiler::compileProgram()) {
        const compiler::Report& r = compiler::firstReport;
        g.out << file << ":" << r.line << ":" << r.column << ": "
              << platform::cp437ToUtf8(r.message) << "\n";
        return 1;
    }
    world::designedWorld = g.start;
    world::setWorld(world::designedWorld);
    world::resetWorld();
    runtime::RunOptions options;
    options.unattended = true;
    options.stepLimit = g.options.maxSteps;
    runtime::RunResult result = runtime::execute(compiler::mainEntry, options);

    std::string line = describeEnd(file, result);
    int status = runFailed(result) ? 1 : 0;
    if (g.goal) {
        auto found = differences(world::workingWorld, *g.goal, g.options.ignoreKarel);
        line += verdict(found);
        if (!found.empty()) status = 1;
    }
    g.out << line << "\n";
    if (g.options.show) g.out << drawWorld(world::workingWorld);
    if (g.options.saveFinal && !g.readers.writeWorld(*g.options.saveFinal, world::workingWorld)) {
        g.err << "karel-check: the final world could not be written to " << *g.options.saveFinal
              << "\n";
        return 2;
    }
    return status;
}

// A clean system on a console that nobody sees.
void startSystem() {
    ui::initScreen();
    text::initProgramText();
    world::initWorld();
    compiler::showReports = false;
}

}  // namespace

int runCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parseOptions(arguments);
    if (parsed.options.help) {
        out << UsageText;
        return 0;
    }
    if (!parsed.error.empty()) {
        err << "karel-check: " << parsed.error << "\n\n" << UsageText;
        return 2;
    }
    const Options& options = parsed.options;

    platform::HeadlessConsole console;
    platform::installBackend(&console);
    startSystem();
    Readers readers(console);

    world::World start{};
    int status = 0;
    std::optional<world::World> goal;
    if (!readers.readWorld(options.worldFile, start)) {
        err << unreadable(options.worldFile, "world file", true);
        status = 2;
    } else if (options.goalFile && !readers.readWorld(*options.goalFile, goal.emplace())) {
        err << unreadable(*options.goalFile, "goal world file", true);
        status = 2;
    } else {
        Grading grading{options, start, goal, readers, out, err};
        for (const std::string& file : options.programFiles)
            status = std::max(status, gradeProgram(grading, file));
    }
    compiler::showReports = true;
    platform::installBackend(nullptr);
    return status;
}

}  // namespace check
