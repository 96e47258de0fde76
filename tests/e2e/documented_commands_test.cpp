// The commands that the lesson pack's texts and the documentation name, run as written: the
// task texts of the pack's worlds, the code blocks and karel-check spans of examples/README.md,
// the karel-check commands of README.md and the man pages' examples. Each runs in a scratch
// directory holding the pack (and the pack installed under usr/share, for the copy commands),
// with the programs it names written there: a file as the exercise's model solution, a
// directory as a class of that solution and an empty program. A karel-check command must grade
// each of them, right and wrong as they are; the pupil's set-up must start Karel on a
// directory whose file dialog lists the exercises. A command this test cannot run fails it, so
// that nothing documented goes unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tmux_driver.h"
#include "world/world.h"

namespace {

using testing_support::shell;
using testing_support::ShellOutcome;
using testing_support::shellWord;

namespace fs = std::filesystem;

const fs::path Source = KAREL_SOURCE_DIR;
const fs::path Examples = Source / "examples";
const fs::path Binaries = fs::path(KAREL_BINARY).parent_path();

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One command as the text writes it (continued lines joined), or a block of them that belongs
// together (a pupil's set-up), and where it was found.
struct Documented {
    std::string where;
    std::vector<std::string> lines;
};

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool isCheck(const std::string& line) {
    return line.starts_with("karel-check ") || line.starts_with("build/karel-check ");
}

// Lines ending in "\" continue on the next.
std::vector<std::string> joined(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool continued = false;
    for (const std::string& raw : lines) {
        std::string line = trimmed(raw);
        const bool more = line.ends_with("\\");
        if (more) line = trimmed(line.substr(0, line.size() - 1));
        if (continued)
            out.back() += " " + line;
        else if (!line.empty())
            out.push_back(line);
        continued = more;
    }
    return out;
}

// Markdown: the indented code blocks, and the karel-check spans of the paragraphs that name a
// world (a span such as `--expect` alone is an option, not a command).
void fromMarkdown(const fs::path& file, bool spans, std::vector<Documented>& found) {
    std::istringstream text(readText(file));
    std::vector<std::string> block, paragraph;
    auto flush = [&] {
        if (!block.empty())
            found.push_back({fs::relative(file, Source).string() + " block", joined(block)});
        if (spans && !paragraph.empty()) {
            std::string all;
            for (const std::string& line : paragraph) all += line + " ";
            const std::regex span("`([^`]+)`");
            for (auto it = std::sregex_iterator(all.begin(), all.end(), span);
                 it != std::sregex_iterator(); ++it) {
                const std::string code = (*it)[1];
                if (isCheck(code) && std::regex_search(code, std::regex("\\.KAR\\b")))
                    found.push_back({fs::relative(file, Source).string() + " text", {code}});
            }
        }
        block.clear();
        paragraph.clear();
    };
    bool inBlock = false;
    for (std::string line; std::getline(text, line);) {
        if (trimmed(line).empty()) {
            flush();
            inBlock = false;
        } else if (line.starts_with("    ") && (inBlock || paragraph.empty())) {
            inBlock = true;
            block.push_back(line);
        } else {
            paragraph.push_back(line);
        }
    }
    flush();
}

// A man page's examples: the lines between .nf and .fi, with groff's escapes undone. (A file's
// text, such as a configuration, is shown between .EX and .EE instead: it is no command.)
void fromManPage(const fs::path& file, std::vector<Documented>& found) {
    std::istringstream text(readText(file));
    std::vector<std::string> block;
    bool inBlock = false;
    for (std::string line; std::getline(text, line);) {
        if (line == ".nf") {
            inBlock = true;
        } else if (line == ".fi") {
            found.push_back({fs::relative(file, Source).string(), joined(block)});
            block.clear();
            inBlock = false;
        } else if (inBlock) {
            line = std::regex_replace(line, std::regex("\\\\-"), "-");
            line = std::regex_replace(line, std::regex("\\\\e"), "\\");
            block.push_back(line);
        }
    }
}

// The task text of every world record in the pack (a start world or a goal, whatever its
// extension): each karel-check command in it, to the end of its line.
void fromTaskTexts(std::vector<Documented>& found) {
    for (const auto& entry : fs::directory_iterator(Examples)) {
        if (!entry.is_regular_file() || entry.file_size() != sizeof(world::World)) continue;
        const std::string bytes = readText(entry.path());
        if (bytes.size() != sizeof(world::World)) continue;
        world::World w{};
        std::memcpy(&w, bytes.data(), sizeof w);
        for (const world::TaskLine& line : w.taskLines) {
            const std::string text = platform::cp437ToUtf8(
                std::string(line.characters.begin(), line.characters.begin() + line.length));
            const std::size_t at = text.find("karel-check ");
            if (at == std::string::npos) continue;
            std::string command = trimmed(text.substr(at));
            if (command.ends_with(".")) command.pop_back();
            found.push_back({entry.path().filename().string() + " task", {command}});
        }
    }
}

std::vector<Documented> documentedCommands() {
    std::vector<Documented> all;
    fromTaskTexts(all);
    fromMarkdown(Examples / "README.md", true, all);
    for (const char* page : {"karel.1", "karel-check.1", "karel-server.8"})
        fromManPage(Source / "man" / page, all);
    // README.md's code blocks hold the build's own commands and transcripts ("$ " and their
    // output, with made-up files); its karel-check commands to run are checked.
    std::vector<Documented> readme;
    fromMarkdown(Source / "README.md", false, readme);
    for (const Documented& block : readme)
        for (const std::string& line : block.lines)
            if (isCheck(line)) all.push_back({"README.md", {line}});
    return all;
}

const std::string EmptyProgram = "BEGINNING-OF-PROGRAM\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n";

// What a karel-check command takes: its world, whether it compares, its program arguments and
// where its output goes.
struct CheckCommand {
    std::string world;
    bool compares = false;
    std::vector<std::string> programs;
    std::string redirect;
    std::string format = "text";
    bool show = false;
};

CheckCommand parse(const std::string& command) {
    CheckCommand c;
    std::istringstream words(command);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    const std::vector<std::string> valued = {"--expect", "--max-steps", "--timeout",   "--format",
                                             "--jobs",   "-j",          "--save-final"};
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& a = w[i];
        if (a == ">") {
            if (i + 1 < w.size()) c.redirect = w[++i];
        } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (a == "--expect") c.compares = true;
            if (a == "--format" && i + 1 < w.size()) c.format = w[i + 1];
            ++i;
        } else if (a.starts_with("-")) {
            if (a.starts_with("--expect")) c.compares = true;
            if (a.starts_with("--format=")) c.format = a.substr(9);
            if (a == "--show") c.show = true;
        } else if (c.world.empty()) {
            c.world = a;
        } else {
            c.programs.push_back(a);
        }
    }
    return c;
}

// The exercise a world file names ("05AIDAT" for 05AIDAT.KAR), or "" when the pack has none.
std::string exerciseOf(const std::string& world) {
    const std::string stem = fs::path(world).stem().string();
    return fs::exists(Examples / "ratkaisut" / (stem + ".KGB")) ? stem : "";
}

// A scratch directory with the pack in it and in examples/, the pack installed under usr/, the
// build's binaries at build/ and a home.
class Sandbox {
  public:
    Sandbox() {
        // The pack as a teacher's directory, and in examples/ as the source tree has it.
        fs::copy(Examples, dir.path(), fs::copy_options::recursive);
        fs::copy(Examples, dir.at("examples"), fs::copy_options::recursive);
        fs::create_directory_symlink(Binaries, dir.at("build"));
        fs::create_directories(dir.at("home"));
        installed = shell("DESTDIR=" + shellWord(dir.at("installed")) + " cmake --install " +
                          shellWord(Binaries) + " --prefix /usr");
    }
    std::string at(const std::string& name) const { return dir.at(name); }
    // The command as a shell runs it there, the installed pack where the texts say it is.
    std::string prepared(std::string command) const {
        command = std::regex_replace(command, std::regex("/usr(/local)?/share/karel/"),
                                     dir.at("installed/usr/share/karel/"));
        return "export HOME=" + shellWord(dir.at("home")) + " PATH=" + shellWord(Binaries) +
               ":\"$PATH\" LC_ALL=C.UTF-8; cd " + shellWord(dir.path()) + " && " + command;
    }
    ShellOutcome installed;

  private:
    testing_support::TempDir dir;
};

// The line of the output that names the program: its text line, CSV row or JSON object, TAP's
// test line or JUnit's test case.
std::string programLine(const std::string& output, const std::string& program,
                        const std::string& format) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(program) == std::string::npos) continue;
        if (format == "junit" &&
            line.find("<testcase name=\"" + program + "\"") == std::string::npos)
            continue;
        if (format == "tap" && !line.starts_with("ok") && !line.starts_with("not ok")) continue;
        return line;
    }
    return "";
}

void runCheckCommand(const Documented& doc, const std::string& written) {
    SCOPED_TRACE(doc.where + ": " + written);
    std::string command = written;
    CheckCommand c = parse(command);
    // A placeholder name stands for any exercise: the first.
    if (exerciseOf(c.world).empty() && std::regex_search(c.world, std::regex("NAME|NIMI|NNN"))) {
        command = std::regex_replace(command, std::regex("NNNIMI|NAME|NIMI"), "01SEINA");
        c = parse(command);
    }
    const std::string exercise = exerciseOf(c.world);
    ASSERT_FALSE(exercise.empty()) << "names a world the lesson pack does not have: " << c.world;
    ASSERT_FALSE(c.programs.empty()) << "names no program to grade";

    Sandbox box;
    const std::string model = readText(Examples / "ratkaisut" / (exercise + ".KGB"));
    // Each program graded and whether it is the model solution.
    std::vector<std::pair<std::string, bool>> graded;
    bool wrongOnes = false;
    for (const std::string& program : c.programs) {
        const std::string path = box.at(program);
        if (fs::is_directory(path) || program.ends_with("/")) {
            fs::create_directories(path);
            const std::string dirName = program.ends_with("/") ? program : program + "/";
            std::ofstream(path + "/OIKEIN.KGB", std::ios::binary) << model;
            std::ofstream(path + "/TYHJA.KGB", std::ios::binary) << EmptyProgram;
            graded.push_back({dirName + "OIKEIN.KGB", true});
            graded.push_back({dirName + "TYHJA.KGB", false});
            wrongOnes = true;
        } else {
            if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << model;
            graded.push_back({program, readText(path) == model});
            wrongOnes = wrongOnes || readText(path) != model;
        }
    }
    const ShellOutcome ran = testing_support::runCommand(box.prepared(command) + " 2>&1");
    EXPECT_EQ(ran.status, c.compares && wrongOnes ? 1 : 0) << ran.out;
    const std::string output = c.redirect.empty() ? ran.out : readText(box.at(c.redirect));
    if (!c.redirect.empty()) {
        EXPECT_EQ(ran.out, "") << "standard error";
    }
    for (const auto& [program, right] : graded) {
        const std::string line = programLine(output, program, c.format);
        ASSERT_FALSE(line.empty()) << program << " is not in the output:\n" << output;
        if (!c.compares) continue;
        if (c.format == "tap") {
            EXPECT_EQ(line.starts_with("ok"), right) << line;
        } else if (c.format != "junit") {
            EXPECT_NE(line.find(right ? "oikein" : "väärin"), std::string::npos) << line;
        }
    }
    if (c.show) {
        EXPECT_NE(output.find("╔═"), std::string::npos) << output;
    }
}

// A pupil's set-up: the pack copied into a directory and Karel started there, whose file dialog
// lists the exercises.
void runPupilSetUp(const Documented& doc) {
    std::string script;
    for (const std::string& line : doc.lines) script += line + "\n";
    SCOPED_TRACE(doc.where + ":\n" + script);
    Sandbox box;
    ASSERT_EQ(box.installed.status, 0) << box.installed.out;
    e2e::TmuxSession tmux(box.prepared(script));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.waitFor("PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitFor("KENTTÄ:"));
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitFor("KENTÄN LATAUS:"));
    EXPECT_TRUE(tmux.waitFor("01SEINA.KAR")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:"));
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:"));
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("(K/E)?"));
    tmux.sendKeys({"k"});
    EXPECT_EQ(tmux.waitForExit(), 0);
}

bool isServerCommand(const std::string& line) {
    return line.starts_with("karel-server ") || line.starts_with("build/karel-server ");
}

// The value that follows an option in a command, or "".
std::string optionValue(const std::string& command, const std::string& option) {
    std::istringstream words(command);
    for (std::string word; words >> word;)
        if (word == option && words >> word) return word;
    return "";
}

// A karel-server command, run in a scratch directory whose data folder already holds a
// database with a teacher (so that a backup has something to copy). One that serves is started
// on a free port of the loopback, asked for a session (401 without one), stopped with SIGTERM
// and must exit 0; the others must exit 0 and print or write what they promise.
void runServerCommand(const Documented& doc, const std::string& written) {
    SCOPED_TRACE(doc.where + ": " + written);
    ASSERT_TRUE(fs::exists(Binaries / "karel-server")) << "karel-server is not built";
    Sandbox box;
    const std::string data = optionValue(written, "--data");
    ASSERT_FALSE(data.empty()) << "a documented server command names its data folder";
    if (written.find("--add-teacher") == std::string::npos) {
        const ShellOutcome made = testing_support::runCommand(
            box.prepared("karel-server --add-teacher Valmis --data " + data + " 2>&1"));
        ASSERT_EQ(made.status, 0) << made.out;
    }
    const std::string listen = optionValue(written, "--listen");
    if (listen.empty()) {
        const ShellOutcome ran = testing_support::runCommand(box.prepared(written) + " 2>&1");
        EXPECT_EQ(ran.status, 0) << ran.out;
        if (written.find("--add-teacher") != std::string::npos) {
            EXPECT_NE(ran.out.find("Kertakäyttöinen salasana: "), std::string::npos) << ran.out;
        }
        const std::string backup = optionValue(written, "--backup");
        if (!backup.empty()) {
            std::ifstream copy(box.at(backup), std::ios::binary);
            char magic[16] = {};
            copy.read(magic, sizeof magic);
            EXPECT_EQ(std::string(magic, 15), "SQLite format 3") << backup;
        }
        return;
    }
    const std::string command =
        std::regex_replace(written, std::regex(" --listen [^ ]+"), " --listen 127.0.0.1:0");
    // The server runs in the background in the directory the command names; the log is named
    // by its whole path, since the waiting runs outside that directory.
    const std::string log = shellWord(box.at("server.log"));
    const std::string script =
        command + " >" + log + " 2>&1 & pid=$!; " +
        "for i in $(seq 200); do grep -q '^Karel-palvelin: http' " + log + " && break; " +
        "sleep 0.05; done; " + "url=$(sed -n 's/^Karel-palvelin: \\(http[^ ]*\\).*/\\1/p' " + log +
        "); " + "echo session $(curl -s -o /dev/null -w '%{http_code}' \"${url}api/session\"); " +
        "kill -TERM $pid; wait $pid; echo stopped $?; cat " + log;
    const ShellOutcome ran = testing_support::runCommand(box.prepared(script) + " 2>&1");
    EXPECT_NE(ran.out.find("session 401\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("stopped 0\n"), std::string::npos) << ran.out;
    if (written.find("--demo") != std::string::npos) {
        EXPECT_NE(ran.out.find("Opettajan kirjautuminen: "), std::string::npos) << ran.out;
    }
}

bool isSetUpStep(const std::string& line) {
    return std::regex_search(line, std::regex("^(mkdir|cp|cd) ")) || line.ends_with("&& karel");
}

TEST(DocumentedCommands, WorkAsWritten) {
    const std::vector<Documented> commands = documentedCommands();
    ASSERT_FALSE(commands.empty());
    int checks = 0, setUps = 0, servers = 0;
    for (const Documented& doc : commands) {
        if (std::all_of(doc.lines.begin(), doc.lines.end(), isCheck)) {
            for (const std::string& line : doc.lines) runCheckCommand(doc, line);
            ++checks;
        } else if (std::all_of(doc.lines.begin(), doc.lines.end(), isServerCommand)) {
            for (const std::string& line : doc.lines) runServerCommand(doc, line);
            ++servers;
        } else if (std::all_of(doc.lines.begin(), doc.lines.end(), isSetUpStep)) {
            runPupilSetUp(doc);
            ++setUps;
        } else {
            ADD_FAILURE() << doc.where << " names a command this test cannot run:\n"
                          << doc.lines.front();
        }
    }
    // The pack's texts name the first two kinds and the server's page the third; finding none
    // means the search went wrong.
    EXPECT_GT(checks, 0);
    EXPECT_GT(setUps, 0);
    EXPECT_GT(servers, 0);
}

}  // namespace
