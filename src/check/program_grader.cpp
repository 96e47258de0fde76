/*
 * Takes one program through reading, compiling and an unattended run, then measures the world it
 * leaves against the goal. grade and result each copy the start world and hand the copy to
 * runWithin, which calls run and turns exhausted memory into an ordinary result. What goes wrong
 * on the way becomes an outcome and a message in the ProgramResult, with lines for standard error
 * gathered beside it. Only grade goes on to format the result, draw the final world and save it.
 */
#include "check/program_grader.h"

#include <cerrno>
#include <chrono>
#include <new>

#include "check/world_report.h"
#include "check/world_score.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/directory_files.h"
#include "platform/file_system.h"
#include "platform/output_channel.h"
#include "runtime/interpreter.h"
#include "text/program_file.h"
#include "world/world_goal.h"
#include "world/world_record.h"

namespace check {

namespace {

// An end without a case of its own counts as Failed, which statusOf turns into exit status 1.
Outcome outcomeOf(runtime::RunEnd end) {
    switch (end) {
        case runtime::RunEnd::Finished:
            return Outcome::Finished;
        case runtime::RunEnd::TurnedOff:
            return Outcome::TurnedOff;
        case runtime::RunEnd::StepLimit:
            return Outcome::StepLimit;
        case runtime::RunEnd::TimeLimit:
            return Outcome::TimeLimit;
        default:
            return Outcome::Failed;
    }
}

// TurnedOff falls under the default too: its text, like a run-time error's, comes from the run in
// code page 437 and must be converted before it reaches a report.
std::string messageOf(const runtime::RunResult& result) {
    switch (result.end) {
        case runtime::RunEnd::Finished:
            return "ohjelma päättyi ilman TURNOFFia";
        case runtime::RunEnd::StepLimit:
            return "askelraja ylittyi";
        case runtime::RunEnd::TimeLimit:
            return "aikaraja ylittyi";
        default:
            return platform::cp437ToUtf8(result.message);
    }
}

}  // namespace

// The text is a predicate without a subject, since problem puts it straight after the file's name.
std::string reasonOf(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            return "does not exist";
        case EISDIR:
            return "is a directory";
        case EINVAL:  // what the readers say of a FIFO, a device or a socket
            return "is not a regular file";
        case ETIMEDOUT:
            return "could not be read within the time limit (--timeout)";
        case ENOMEM:
            return "could not be graded: out of memory";
        case ENODATA:  // a world file shorter than a world
            // The size is looked up anew for the message, so a file that is changing may show
            // another number than the reader met.
            return "is not a world file: it has " + std::to_string(platform::fileSize(path)) +
                   " bytes, a world file has " + std::to_string(WorldBytes);
        default:
            return "cannot be read: " + platform::errorText(error);
    }
}

// printable keeps the message on one line even when the file name holds a line break.
std::string problem(const char* what, const std::string& path, const std::string& reason) {
    return "karel-check: " + std::string(what) + " " + printable(path) + " " + reason + "\n";
}

// Reads, compiles and runs the program on w, which starts as the start world and is left as
// the run leaves it. reading stays true until the file is read.
ProgramResult ProgramGrader::run(const std::string& file, world::World& w, std::string& err,
                                 bool& reading) const {
    ProgramResult r;
    r.file = file;
    // Set before anything can fail, so that with a goal an unreadable or uncompiled program still
    // gets its verdict and a score of 0.
    r.compared = goal.has_value();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // One fixed moment serves both reading and running: with a limit of 2.5 seconds, a read that
    // takes 1 leaves at most 1.5 for the rest.
    if (options.timeoutSeconds)
        deadline = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(*options.timeoutSeconds));
    // The time limit covers the reading too: a file that is slow to read fails with it.
    const text::ProgramFile loaded = text::readProgramLines(file, deadline, platform::Names::Os);
    // From here on runWithin blames exhausted memory on the grading and no longer on the file. It
    // is a reference because an exception loses any return value.
    reading = false;
    if (loaded.error) {
        r.outcome = Outcome::Unreadable;
        r.message = reasonOf(loaded.error, file);
        err += problem("program file", file, r.message);
        return r;
    }
    // Graded as Karel would load it, but the grader must know the file was not all read.
    const text::LoadCut& cut = loaded.cut;
    // The notes below are warnings only: the outcome stays as it is and grading goes on with what
    // was loaded.
    const std::string named = "karel-check: program file " + printable(file) + ": ";
    if (cut.linesDropped) err += named + "lines beyond 999 were not read\n";
    if (cut.cutLines > 0) {
        err += named + "line " + std::to_string(cut.firstCutLine) + " was cut to 80 characters";
        if (cut.cutLines > 1) err += " (and " + std::to_string(cut.cutLines - 1) + " more lines)";
        err += "\n";
    }
    if (cut.unendedLine > 0)
        err += named + "line " + std::to_string(cut.unendedLine) + " does not end within " +
               std::to_string(platform::MaxSkippedBytes) + " bytes; the rest was not read\n";
    compiler::CompileResult compiled = compiler::compile(text::loadedText(loaded));
    if (!compiled.compiled) {
        // A failed compile without a diagnostic falls back to a default one instead of reading an
        // empty optional.
        const compiler::Diagnostic report = compiled.diagnostic.value_or(compiler::Diagnostic{});
        r.outcome = Outcome::CompileError;
        r.message = platform::cp437ToUtf8(report.message);
        r.line = report.line;
        r.column = report.column;
        // Nothing goes to err here: the formatted result itself carries the place and the message.
        return r;
    }
    runtime::Unattended nobody;
    runtime::Run run(compiled.program, w, nobody);
    // Replaces the settings as a whole, so the deadline has to be set after it.
    run.settings = runtime::unattendedSettings(options.maxSteps);
    run.settings.deadline = deadline;
    runtime::RunResult result = run.fromMain();

    r.outcome = outcomeOf(result.end);
    r.message = messageOf(result);
    r.instructions = result.instructions;
    r.steps = result.instructions + result.iterations;
    // The run changes w in place, so Karel's final place, heading and beepers are read from there.
    r.x = w.karelX;
    r.y = w.karelY;
    r.direction = w.direction;
    r.bag = w.beeperBag;
    if (goal) {
        // Done for failed and stopped runs as well, so a program that hit the step limit still has
        // a score for the world it left. Both calls get the same ignoreKarel, which keeps
        // differences and score on the same terms.
        r.differences = world::goalDifferences(w, *goal, options.ignoreKarel);
        const WorldScore score = scoreWorld(start, w, *goal, options.ignoreKarel);
        r.scoreRight = score.right;
        r.scoreCounted = score.counted;
    }
    return r;
}

// A program that needs more memory than there is fails alone: what it took is given back as
// the exception unwinds, and the next program has it again.
ProgramResult ProgramGrader::runWithin(const std::string& file, world::World& w,
                                       std::string& err) const {
    bool reading = true;
    try {
        return run(file, w, err, reading);
    } catch (const std::bad_alloc&) {
        // The result that run was filling went with the unwinding, so a new one is built. w may be
        // half changed, but grade neither draws nor saves it for these two outcomes.
        ProgramResult r;
        r.file = file;
        r.compared = goal.has_value();
        if (reading) {
            r.outcome = Outcome::Unreadable;
            r.message = reasonOf(ENOMEM, file);
            err += problem("program file", file, r.message);
        } else {
            // Compiling or running it took what there was: no result of its own.
            r.outcome = Outcome::GraderFailure;
            // The same words as lostRow in grader.cpp gives for this reason, so the report reads
            // alike wherever the memory ran out.
            r.message = "grading ended without a result: out of memory";
            err += problem("program file", file, r.message);
        }
        return r;
    }
}

// For callers that need no final world: the copy is dropped on return, and --show and --save-final
// have no effect here.
ProgramResult ProgramGrader::result(const std::string& file, std::string& err) const {
    world::World w = start;
    return runWithin(file, w, err);
}

Graded ProgramGrader::grade(const std::string& file, std::size_t number) const {
    Graded g;
    // The grader holds the start world by reference, so running on a copy is what gives the next
    // program an unchanged one.
    world::World w = start;
    ProgramResult r = runWithin(file, w, g.err);
    g.status = g.resultStatus = statusOf(r);
    g.out = formatResult(r, options.format, number, subject);
    // Without a run w is no final world, so nothing is drawn and the --save-final file is left
    // untouched.
    if (!ran(r)) return g;
    if (options.show) g.out += drawWorld(w);
    if (options.saveFinal) {
        const platform::WriteResult written =
            world::writeWorldRecord(w, *options.saveFinal, platform::Names::Os);
        if (written.error != 0) {
            g.err += "karel-check: the final world could not be written to " +
                     printable(*options.saveFinal) + ": " + platform::errorText(written.error);
            if (!written.keptBackup.empty())
                g.err += "; its old content is kept in " + printable(written.keptBackup);
            g.err += "\n";
            // Outranks the 1 of a wrong result, while resultStatus keeps its value for the
            // report's totals.
            g.status = 2;
        }
    }
    return g;
}

}  // namespace check
