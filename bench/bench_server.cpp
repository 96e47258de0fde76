// The class server under a school's load, on loopback: classes of pupils who each save a file
// every few seconds and hand in a program every minute, and a teacher's view per class polling
// its table, against karel-server processes this program starts and stops itself. It prints
// the latencies (median, 99th percentile, worst), every error, every write answered "done" but
// missing at the end, and the servers' memory; the exit status is 1 when anything was lost or
// failed. Optional faults: a SIGKILL of the servers in the middle (then a restart), and a class
// that hands in endless programs all at once.
//
//     bench_server [--classes 40] [--pupils 30] [--assignments 12] [--duration 300]
//                  [--save-every 10] [--handin-every 60] [--poll-every 2.5]
//                  [--database postgresql://...] [--processes 1] [--kill-at SECONDS]
//                  [--endless-at SECONDS] [--server PATH] [--workers N] [--threads 96]
//                  [--keep-alive on|off] [--addresses per-class|one]
//
// Without --database each run gets SQLite in a fresh temporary folder; a PostgreSQL database
// is used as it is given (bench/server_bench.sh makes a fresh one per run). Only 127.0.0.1 is
// ever connected to, and every request has a time-out, so a run ends within its duration and
// a bounded drain. Each pupil's page keeps its connection open between requests, as browsers
// do (--keep-alive off opens one per request). Each class comes from an address of its own
// (127.0.0.2, 127.0.0.3, ...), as classes of different schools would through their schools'
// routers; --addresses one sends everything from 127.0.0.1.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Settings of one run, with the defaults that the usage text shows. parse fills it and checks it,
// and the rest of the program only reads it through Bench.
struct Options {
    int classes = 40;
    int pupils = 30;
    int assignments = 12;
    double duration = 300;
    double saveEvery = 10;
    double handinEvery = 60;
    double pollEvery = 2.5;
    // Empty means SQLite under the run's data folder. Anything else is handed to the server as its
    // --database value.
    std::string database;
    int processes = 1;
    // Negative means never, here and in endlessAt. Both are seconds from the start of the load,
    // not from the start of the program, so set-up time does not shift them.
    double killAt = -1;
    double endlessAt = -1;
    std::string server = KAREL_SERVER_BINARY;
    std::string lessons = KAREL_SOURCE_DIR "/examples";
    // 0 leaves the choice to the server: main passes --workers only for a positive number.
    int workers = 0;
    // Threads of this program that send the load. At most this many requests are under way at
    // once, whatever the number of pupils.
    int threads = 96;
    bool keepAlive = true;
    bool addressPerClass = true;
};

const char* const Usage =
    "usage: bench_server [--classes 40] [--pupils 30] [--assignments 12] [--duration 300]\n"
    "                    [--save-every 10] [--handin-every 60] [--poll-every 2.5]\n"
    "                    [--database postgresql://...] [--processes 1] [--kill-at SECONDS]\n"
    "                    [--endless-at SECONDS] [--server PATH] [--lessons DIR] [--workers N]\n"
    "                    [--threads 96] [--keep-alive on|off] [--addresses per-class|one]\n";

// Ends the program with status 2, so a run that could not begin is told apart from one that found
// errors (status 1). It stops no servers, so once they are started fatal is the one to call.
[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "bench_server: %s\n%s", why.c_str(), Usage);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read the value as an option of its own. An option at the very end of the line has no
        // value and ends in usage.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (a == "--classes")
            o.classes = std::stoi(value());
        else if (a == "--pupils")
            o.pupils = std::stoi(value());
        else if (a == "--assignments")
            o.assignments = std::stoi(value());
        else if (a == "--duration")
            o.duration = std::stod(value());
        else if (a == "--save-every")
            o.saveEvery = std::stod(value());
        else if (a == "--handin-every")
            o.handinEvery = std::stod(value());
        else if (a == "--poll-every")
            o.pollEvery = std::stod(value());
        else if (a == "--database")
            o.database = value();
        else if (a == "--processes")
            o.processes = std::stoi(value());
        else if (a == "--kill-at")
            o.killAt = std::stod(value());
        else if (a == "--endless-at")
            o.endlessAt = std::stod(value());
        else if (a == "--server")
            o.server = value();
        else if (a == "--lessons")
            o.lessons = value();
        else if (a == "--workers")
            o.workers = std::stoi(value());
        else if (a == "--threads")
            o.threads = std::stoi(value());
        else if (a == "--addresses") {
            const std::string v = value();
            if (v != "per-class" && v != "one") usage("--addresses is per-class or one");
            o.addressPerClass = v == "per-class";
        } else if (a == "--keep-alive") {
            const std::string v = value();
            if (v != "on" && v != "off") usage("--keep-alive is on or off");
            o.keepAlive = v == "on";
        } else
            usage("unknown option " + a);
    }
    // Each process otherwise has its own SQLite file to open, so more than one is accepted only
    // with a database given by address.
    if (o.processes < 1 || o.processes > 4) usage("--processes is 1 to 4");
    if (o.processes > 1 && o.database.empty())
        usage("several processes share one database: give --database postgresql://...");
    // The upper limit of 60 pupils is the length of the firstNames table in setUp, which is
    // indexed by the pupil's place in the class. A larger class needs a longer table first.
    if (o.classes < 1 || o.pupils < 1 || o.pupils > 60 || o.duration <= 0) usage("bad sizes");
    return o;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard base64 with padding, for program texts carried in JSON. Three bytes become four digits;
// a rest of one or two bytes is filled up with '='. The single byte "M" (77) gives 77 >> 2 = 19,
// 'T', then (77 & 3) << 4 = 16, 'Q', so "TQ==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because size is unsigned and the
    // subtraction would wrap round for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The step through unsigned char matters: a plain char of 128 or more may be negative, and
        // its sign bits would then spill over the other two bytes.
        const unsigned v = (unsigned(static_cast<unsigned char>(bytes[i])) << 16) |
                           (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                           unsigned(static_cast<unsigned char>(bytes[i + 2]));
        for (int s : {18, 12, 6, 0}) out += digits[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// --- The servers -------------------------------------------------------------------------

int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, which asks the kernel to pick an unused one;
    // getsockname then reads the choice back, in network byte order.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        usage("no free port on 127.0.0.1");
    ::close(s);
    return ntohs(a.sin_port);
}

// The database options every karel-server command of this run takes.
std::vector<std::string> databaseArgs(const Options& o, const fs::path& data) {
    // The data folder is passed in both cases. The --add-teacher command and the servers must get
    // the same arguments, or the teacher would be made in another database than the one the
    // servers read.
    if (o.database.empty()) return {"--data", data.string()};
    return {"--data", data.string(), "--database", o.database};
}

// Starts a program in the background and gives its process id without waiting; ServerProcess::stop
// collects it later. args[0] must be a path, since execv does not search PATH.
pid_t spawn(const std::vector<std::string>& args, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened for appending, so that a server started again after the kill adds to the log of
        // its first life instead of wiping it.
        std::FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            ::dup2(fileno(out), 1);
            ::dup2(fileno(out), 2);
        }
        // execv wants an array of pointers ended by a null. The pointers lead into args, which the
        // child has as its own copy and which stays alive until the new program replaces it.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv failed. The message goes to the log, and _exit leaves without
        // running the parent's exit handlers or flushing its copied output buffers a second time.
        std::perror("execv");
        ::_exit(127);
    }
    return pid;
}

// The output of a short command.
std::string run(const std::vector<std::string>& args, int& status) {
    // The child's standard output goes into this pipe; its standard error stays that of this
    // program. The parent has to close its own writing end before reading, or read would never see
    // the end of the output.
    int fds[2];
    if (::pipe(fds) != 0) usage("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    // Reads until the child closes its end, and only then waits for it. Waiting first could hang
    // both sides, with a child blocked on a full pipe. The status is the raw one from waitpid,
    // where 0 means a normal exit with code 0.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, &status, 0);
    return out;
}

// One karel-server and what is needed to start it again: port and args stay the same over a
// restart, so clients made before the kill still point to the right place. pid is -1 while no
// process belongs to it.
struct ServerProcess {
    int port = 0;
    pid_t pid = -1;
    std::vector<std::string> args;
    fs::path log;

    void start() { pid = spawn(args, log); }
    // Up when the session call answers at all (401 without a session).
    bool waitUp(double seconds) const {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            int status = 0;
            // A server that has already exited, for instance over a bad option, ends the wait at
            // once instead of after the full time.
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;
            httplib::Client c("127.0.0.1", port);
            // 200,000 microseconds, 0.2 s. Together with the pause of 50 ms below, this keeps the
            // polling brisk while the server is still coming up.
            c.set_connection_timeout(0, 200000);
            if (auto r = c.Get("/api/session")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void stop(int signal) {
        // This guard is essential: kill with -1 would signal every process this user may signal,
        // and with 0 this program's own group.
        if (pid <= 0) return;
        ::kill(pid, signal);
        // Waits until the process is gone, whatever the signal. After a SIGKILL this means that
        // the old server no longer holds its port when start is called again.
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
};

// Resident memory in kB of a process and of it with all its descendants (the grading workers).
std::pair<long, long> residentKb(pid_t root) {
    // One pass over /proc is kept here first, because a child may be listed before its parent. A
    // process that ends during the pass reads as parent 0 and 0 kB, and so adds nothing.
    std::map<pid_t, std::pair<pid_t, long>> procs;  // pid -> (parent, rss kB)
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream status(entry.path() / "status");
        pid_t parent = 0;
        long rss = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("PPid:")) parent = std::stoi(line.substr(5));
            if (line.starts_with("VmRSS:")) rss = std::stol(line.substr(6));
        }
        procs[std::stoi(name)] = {parent, rss};
    }
    long own = procs.count(root) ? procs[root].second : 0, all = 0;
    for (const auto& [pid, info] : procs) {
        // Climbs from each process through its parents until it meets root or runs out at process
        // 1. With root 100, a worker 120 under it and a child 130 under that, 130 goes 130, 120,
        // 100 and is counted. Root meets itself at once, so its own memory is part of the sum too.
        for (pid_t p = pid; p > 1; p = procs.count(p) ? procs[p].first : 0)
            if (p == root) {
                all += info.second;
                break;
            }
    }
    return {own, all};
}

// --- Requests ----------------------------------------------------------------------------

// One signed-in user on one keep-alive connection, as a browser tab would be.
struct Session {
    std::string cookie, csrf;
};

// Headers that make a request count as this user's. An empty cookie or token is left out, so the
// same call serves a session that has not signed in.
httplib::Headers headersOf(const Session& s) {
    httplib::Headers h;
    if (!s.cookie.empty()) h.emplace("Cookie", s.cookie);
    if (!s.csrf.empty()) h.emplace("X-Karel-CSRF", s.csrf);
    return h;
}

// Takes the "karel_session=..." pair from the answer, up to the first ';', so that attributes such
// as Path are not sent back in the Cookie header. Header names are compared without regard to
// case, as HTTP has it. Gives an empty string when no such cookie was set.
std::string cookieFrom(const httplib::Response& r) {
    for (const auto& [key, value] : r.headers)
        if (::strcasecmp(key.c_str(), "Set-Cookie") == 0 && value.starts_with("karel_session="))
            return value.substr(0, value.find(';'));
    return "";
}

// Latencies of one kind of request, and its failures by cause.
struct Tally {
    // Guards both containers, since the load threads add to the same tally. report takes it as
    // well.
    std::mutex m;
    std::vector<double> ms;
    std::map<std::string, int> failures;
    void ok(double t) {
        std::lock_guard l(m);
        ms.push_back(t);
    }
    void fail(const std::string& why) {
        std::lock_guard l(m);
        ++failures[why];
    }
};

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One short text for a failure, which also serves as the key under which Tally counts it: equal
// causes must give equal texts. A 409 whose body is {"error": "x"} becomes "HTTP 409 x". A body
// that is not a JSON object is no error here; the status then stands alone.
std::string describe(const httplib::Result& r) {
    if (!r) return "no answer (" + httplib::to_string(r.error()) + ")";
    std::string code;
    try {
        code = json::parse(r->body).value("error", "");
    } catch (...) {
    }
    return "HTTP " + std::to_string(r->status) + (code.empty() ? "" : " " + code);
}

// One simulated pupil. The load threads change its client, file and hand-in fields only while
// holding busy. lostWrites reads them without it, which is in order because the threads have been
// joined by then. The mutex makes the type immovable, hence the unique_ptr in Bench.
struct Pupil {
    int id = 0;
    int classIndex = 0;
    std::string name, word;
    Session session;
    std::mutex busy;  // one request at a time, as one page does
    std::unique_ptr<httplib::Client> client;
    // Version of the file as the server last told it, sent as the base of the next save. 0 stands
    // for a file not saved yet.
    int fileVersion = 0;
    std::string fileData;  // the last save answered "done"
    bool fileAcked = false;
    // lostWrites looks for each of these ids at the end, the endless hand-ins included.
    std::map<std::string, std::vector<long long>> handins;  // assignment -> ids answered
    int saves = 0, handinCount = 0;
};

struct ClassRoom {
    std::string code;
    std::vector<std::string> assignments;
    std::vector<int> pupils;  // indices into the pupils
};

// Everything the run shares. setUp fills classes, pupils, teacher and solutions before the load
// threads exist, and these lists do not change size afterwards, so the threads read them without a
// lock. What the threads do change is a Tally with its own mutex, an atomic, or a Pupil behind its
// busy lock.
struct Bench {
    Options o;
    fs::path dir;
    std::vector<ServerProcess> servers;
    std::vector<ClassRoom> classes;
    std::vector<std::unique_ptr<Pupil>> pupils;
    Session teacher;
    std::map<std::string, std::string> solutions;  // lesson -> model program
    Tally save, handin, table, tableSince, endless, saveDuringEndless, login;
    // Cleared by the first save that shows the server has no such call. Saves are then skipped,
    // lostWrites does not look for files, and main prints a note in place of the figures.
    std::atomic<bool> filesApi{true};
    // True from just before the SIGKILL until all servers answer again; failure then counts failed
    // requests apart from real errors.
    std::atomic<bool> killing{false};
    std::atomic<int> unansweredDuringKill{0};
    std::atomic<int> conflictsAfterKill{0};
    Clock::time_point start;
    std::atomic<long> peakOwnKb{0}, peakAllKb{0};
    // The seconds in which saves are also counted in saveDuringEndless. With both at -1 no time
    // lies between them, so without --endless-at nothing is counted.
    double endlessFrom = -1, endlessUntil = -1;

    httplib::Client clientFor(int server) const {
        httplib::Client c("127.0.0.1", servers[server].port);
        c.set_connection_timeout(5);
        c.set_read_timeout(60);
        c.set_write_timeout(10);
        return c;
    }
    // Seconds since the load began. The event times and the --kill-at and --endless-at options are
    // on this scale, so it means something only once runLoad has set start.
    double now() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
};

// A client for a class's address (see --addresses) to one of the servers.
std::unique_ptr<httplib::Client> clientFrom(const Bench& b, int classIndex, int server) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", b.servers[server].port);
    if (b.o.addressPerClass && classIndex >= 0) {
        const in_addr_t from = htonl(INADDR_LOOPBACK + 1 + static_cast<in_addr_t>(classIndex));
        c->set_socket_options([from](int sock) {
            // Binds the socket before it connects, which fixes the sender's address. The port
            // stays 0, so the kernel picks one for each connection.
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = from;
            ::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
        });
    }
    // With several servers a new client is made for every request, as they take turns, so a
    // connection kept open would never be used again.
    c->set_keep_alive(b.o.keepAlive && b.servers.size() == 1);
    c->set_connection_timeout(5);
    c->set_read_timeout(60);
    c->set_write_timeout(10);
    return c;
}

// Does nothing but turn off. It stands for the wrong tries among the hand-ins, and for the model
// program of a lesson that has none on disk.
const std::string EmptyProgram = "BEGINNING-OF-PROGRAM\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n";
// Turns on the spot for ever: the grader's step limit ends it.
const std::string EndlessProgram =
    "BEGINNING-OF-PROGRAM\r\n"
    "  DEFINE-NEW-INSTRUCTION SPIN AS\r\n"
    "    BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END;\r\n"
    "BEGINNING-OF-EXECUTION\r\n"
    "  WHILE NOT-FACING-NORTH DO TURNLEFT;\r\n"
    "  WHILE FACING-NORTH DO SPIN;\r\n"
    "  TURNOFF\r\n"
    "END-OF-EXECUTION\r\n"
    "END-OF-PROGRAM\r\n";

// Gives up on the run: stops each server first, so that its log is complete, then prints the logs
// and exits with 1. The temporary folder stays for a closer look.
[[noreturn]] void fatal(Bench& b, const std::string& why) {
    std::fprintf(stderr, "bench_server: %s\n", why.c_str());
    for (ServerProcess& s : b.servers) {
        s.stop(SIGTERM);
        std::fprintf(stderr, "--- %s:\n%s", s.log.c_str(), readFile(s.log).c_str());
    }
    std::exit(1);
}

// A request of the set-up that has to succeed: any other status than the expected one ends the
// whole run through fatal. The load does not use it, since failures there are counted instead.
json post(Bench& b, httplib::Client& c, const Session& s, const std::string& path, const json& body,
          int expect) {
    auto r = c.Post(path, headersOf(s), body.dump(), "application/json");
    if (!r || r->status != expect) fatal(b, "POST " + path + ": " + describe(r));
    return json::parse(r->body);
}

// The teacher, the classes with their pupils and exercises, and every pupil signed in.
void setUp(Bench& b) {
    // The teacher is made by a separate run of the server binary on the same database, while the
    // servers are already up; main has waited for them, so the schema exists.
    int status = 0;
    std::vector<std::string> add = {b.o.server, "--add-teacher", "Opettaja"};
    for (const std::string& a : databaseArgs(b.o, b.dir / "data")) add.push_back(a);
    const std::string out = run(add, status);
    if (status != 0) fatal(b, "--add-teacher failed: " + out);
    // The password is the last word of the output.
    std::string password;
    {
        std::istringstream words(out);
        for (std::string w; words >> w;) password = w;
    }
    httplib::Client c = b.clientFor(0);
    auto r = c.Post("/api/teacher/login", json{{"name", "Opettaja"}, {"password", password}}.dump(),
                    "application/json");
    if (!r || r->status != 200) fatal(b, "teacher's sign-in: " + describe(r) + "\n" + out);
    b.teacher = {cookieFrom(*r), json::parse(r->body).value("csrf", "")};
    // The one-time password is changed, as at the first sign-in.
    const std::string fresh = "penkki-" + std::to_string(::getpid()) + "-salasana";
    auto changed = c.Post("/api/teacher/password", headersOf(b.teacher),
                          json{{"old", password}, {"new", fresh}}.dump(), "application/json");
    if (!changed || changed->status != 200)
        std::fprintf(stderr, "note: password change: %s\n", describe(changed).c_str());

    auto lessons = c.Get("/api/lessons", headersOf(b.teacher));
    if (!lessons || lessons->status != 200) fatal(b, "GET /api/lessons: " + describe(lessons));
    std::vector<std::string> names;
    for (const json& l : json::parse(lessons->body)) names.push_back(l.at("name"));
    if (names.empty()) fatal(b, "the server offers no lessons");
    for (const std::string& n : names) {
        // The model program becomes the "right" hand-in in doHandin. Every lesson gets an entry
        // here, which the solutions.at call there relies on.
        const fs::path model = fs::path(b.o.lessons) / "ratkaisut" / (n + ".KGB");
        b.solutions[n] = fs::exists(model) ? readFile(model) : EmptyProgram;
    }

    static const char* firstNames[] = {
        "Aino",   "Eero",   "Helmi",    "Ilmari", "Jenna",  "Kalle",  "Leevi", "Lumi",  "Mikko",
        "Nella",  "Onni",   "Pihla",    "Rasmus", "Sara",   "Topias", "Ukko",  "Venla", "Vilma",
        "Aada",   "Eetu",   "Iida",     "Juho",   "Kerttu", "Lauri",  "Minea", "Niilo", "Oona",
        "Paavo",  "Ronja",  "Sisu",     "Tuuli",  "Veeti",  "Akseli", "Elsa",  "Hugo",  "Inka",
        "Joel",   "Kaisla", "Leo",      "Martta", "Nooa",   "Olivia", "Peppi", "Roope", "Senja",
        "Taika",  "Unto",   "Valtteri", "Alma",   "Emil",   "Frida",  "Hilla", "Ilona", "Jaakko",
        "Kasper", "Linnea", "Milo",     "Nelli",  "Otso",   "Pinja"};
    for (int k = 0; k < b.o.classes; ++k) {
        json names30 = json::array();
        // The first name is taken by the pupil's place and the letter by the class: "Aino A" is
        // first in class 0, "Aino B" in class 1. From class 26 on the letters repeat, but within a
        // class the names stay different.
        for (int p = 0; p < b.o.pupils; ++p)
            names30.push_back(std::string(firstNames[p]) + " " + char('A' + k % 26));
        json made = post(b, c, b.teacher, "/api/classes",
                         {{"name", "Luokka " + std::to_string(k + 1)}, {"pupils", names30}}, 201);
        ClassRoom room;
        room.code = made.at("code");
        // Stops at whichever is smaller, the number asked for or the lessons the server offers, so
        // a large --assignments is no error.
        for (int a = 0; a < b.o.assignments && a < static_cast<int>(names.size()); ++a) {
            post(b, c, b.teacher, "/api/classes/" + room.code + "/assignments",
                 {{"lesson", names[a]}}, 201);
            room.assignments.push_back(names[a]);
        }
        for (const json& p : made.at("pupils")) {
            auto pupil = std::make_unique<Pupil>();
            pupil->id = p.at("id");
            pupil->name = p.at("name");
            pupil->word = p.at("word");
            pupil->classIndex = k;
            // Taken before the push below, so it is the index that this pupil is about to get.
            room.pupils.push_back(static_cast<int>(b.pupils.size()));
            b.pupils.push_back(std::move(pupil));
        }
        b.classes.push_back(room);
    }

    // Every pupil signs in, a few at a time as a class arriving would; waits out a 429.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> signers;
    for (int t = 0; t < 8; ++t)
        signers.emplace_back([&b, &next] {
            // The atomic next++ hands each index to one thread only, so the threads need no lock
            // on the pupils: each writes the session of its own pupil.
            for (std::size_t i; (i = next++) < b.pupils.size();) {
                Pupil& p = *b.pupils[i];
                const int server = static_cast<int>(i) % static_cast<int>(b.servers.size());
                std::unique_ptr<httplib::Client> client = clientFrom(b, p.classIndex, server);
                httplib::Client& pc = *client;
                const json body = {{"class_code", b.classes[p.classIndex].code},
                                   {"pupil_id", p.id},
                                   {"word", p.word}};
                for (int attempt = 0;; ++attempt) {
                    // Set anew for every attempt, so the latency is that of the sign-in that
                    // succeeded, without the waits before it.
                    const auto t0 = Clock::now();
                    auto lr = pc.Post("/api/pupil/login", body.dump(), "application/json");
                    if (lr && lr->status == 200) {
                        b.login.ok(msSince(t0));
                        p.session = {cookieFrom(*lr), json::parse(lr->body).value("csrf", "")};
                        break;
                    }
                    if (lr && lr->status == 429 && attempt < 50) {
                        // Noted under a text that report knows: it is printed, but does not count
                        // as a failure of the run.
                        b.login.fail("429 (waited)");
                        const int wait =
                            std::max(1, std::atoi(lr->get_header_value("Retry-After").c_str()));
                        std::this_thread::sleep_for(std::chrono::seconds(wait));
                        continue;
                    }
                    fatal(b, "pupil's sign-in: " + describe(lr));
                }
            }
        });
    for (std::thread& t : signers) t.join();
}

// --- The load ----------------------------------------------------------------------------

enum class Kind { Save, Handin, Poll, Endless };

// One piece of work and the time it falls due, in seconds of Bench::now.
struct Event {
    double at;
    Kind kind;
    int who;  // a pupil, or a class for a poll
    // With std::greater this turns the priority queue round, so that the earliest event is on top
    // rather than the latest.
    bool operator>(const Event& e) const { return at > e.at; }
};

// A pupil's request goes to one server and the next to the other when there are two.
httplib::Client& pupilClient(Bench& b, Pupil& p, int turn) {
    const int server = turn % static_cast<int>(b.servers.size());
    // With one server the client is made once and kept, and its connection with it. With several
    // it is replaced at each call, which ends the one returned before; the caller must therefore
    // hold p.busy for as long as it uses the reference.
    if (b.servers.size() > 1 || !p.client) p.client = clientFrom(b, p.classIndex, server);
    return *p.client;
}

// A failure while the servers were killed on purpose is not the server's fault; the request
// was never answered "done", so nothing may be expected of it.
void failure(Bench& b, Tally& t, const httplib::Result& r, double ms = -1) {
    // Two cases are excused: anything that fails while killing is set, and a request without an
    // answer less than 15 s from the planned kill. With --kill-at 60 that is between 45 s and 75
    // s. An HTTP error outside the restart is still counted.
    if (b.killing || (!r && b.o.killAt >= 0 && std::abs(b.now() - b.o.killAt) < 15)) {
        ++b.unansweredDuringKill;
        return;
    }
    // A save whose answer the kill cut off may have committed; the next one from the old base
    // is then a conflict, which is the server keeping both, as it should.
    if (r && r->status == 409 && b.o.killAt >= 0 && b.now() > b.o.killAt) {
        ++b.conflictsAfterKill;
        return;
    }
    // When no answer came, after how long (to the second) tells a time-out from a reset.
    t.fail(describe(r) +
           (!r && ms >= 0 ? " after " + std::to_string(static_cast<int>(ms / 1000)) + " s" : ""));
}

void doSave(Bench& b, Pupil& p) {
    if (!b.filesApi) return;
    std::lock_guard lock(p.busy);
    // The running number makes every save of a pupil a different text, so that the check at the
    // end can tell one save's bytes from another's.
    const std::string data = "BEGINNING-OF-PROGRAM\r\n  ITERATE " + std::to_string(++p.saves) +
                             " TIMES TURNLEFT;\r\n  TURNOFF\r\nEND-OF-PROGRAM\r\n";
    httplib::Client& c = pupilClient(b, p, p.saves);
    const json body = {{"base", p.fileVersion}, {"device", "penkki"}, {"data_b64", base64(data)}};
    // The clock starts once the pupil's lock is held, so waiting for this pupil's previous request
    // is not part of the latency.
    const auto t0 = Clock::now();
    auto r = c.Put("/api/files/PENKKI.KGB", headersOf(p.session), body.dump(), "application/json");
    const double ms = msSince(t0);
    // Only a pupil's very first save may conclude this. The same status later on means that
    // something went wrong, and is counted as a failure.
    if (r && (r->status == 404 || r->status == 405) && p.saves == 1 && !p.fileAcked) {
        b.filesApi = false;  // a server without the files API yet
        return;
    }
    if (r && r->status == 200) {
        // Version and bytes are recorded only after a 200, as lostWrites takes them as a promise
        // the server made.
        p.fileVersion = json::parse(r->body).at("version");
        p.fileData = data;
        p.fileAcked = true;
        b.save.ok(ms);
        const double t = b.now();
        if (t >= b.endlessFrom && t < b.endlessUntil) b.saveDuringEndless.ok(ms);
        return;
    }
    if (r && r->status == 409) {
        // After a kill, a save whose answer was lost may have committed: take the server's.
        auto cur = c.Get("/api/files/PENKKI.KGB", headersOf(p.session));
        // The next save then builds on the version the server holds; with the old base it would
        // end in a conflict again. The conflict itself is still passed to failure.
        if (cur && cur->status == 200) p.fileVersion = json::parse(cur->body).at("version");
    }
    failure(b, b.save, r, ms);
}

void doHandin(Bench& b, Pupil& p, bool endlessOne) {
    std::lock_guard lock(p.busy);
    const ClassRoom& room = b.classes[p.classIndex];
    if (room.assignments.empty()) return;
    // Counted before use, so a pupil's first hand-in has number 1 and is a right one. The pupil's
    // id shifts the choice of exercise: with 12 exercises, id 7 begins at (1 + 7) % 12 = 8, and
    // neighbours begin elsewhere.
    ++p.handinCount;
    const std::string& assignment =
        room.assignments[static_cast<std::size_t>(p.handinCount + p.id) % room.assignments.size()];
    // Every other try is right.
    const std::string program =
        endlessOne ? EndlessProgram
                   : (p.handinCount % 2 ? b.solutions.at(assignment) : EmptyProgram);
    httplib::Client& c = pupilClient(b, p, p.handinCount);
    const json body = {
        {"assignment", assignment}, {"program_b64", base64(program)}, {"file", "PENKKI.KGB"}};
    const auto t0 = Clock::now();
    auto r = c.Post("/api/handins", headersOf(p.session), body.dump(), "application/json");
    const double ms = msSince(t0);
    Tally& t = endlessOne ? b.endless : b.handin;
    if (r && r->status == 201) {
        // The id goes on the list only after a 201. A hand-in that got no answer is not expected
        // to be there at the end.
        p.handins[assignment].push_back(json::parse(r->body).at("id").get<long long>());
        t.ok(ms);
        return;
    }
    failure(b, t, r, ms);
}

// The state of one teacher's page between polls: the version of the last whole answer is what the
// next ?since request refers to.
struct Poller {
    std::unique_ptr<httplib::Client> client;
    std::string version;
    int turn = 0;
    std::mutex busy;
};

void doPoll(Bench& b, int classIndex, Poller& poller) {
    std::lock_guard lock(poller.busy);
    // turn is raised here, before it decides the kind of poll. The first poll sees 1 and asks for
    // the whole table, the second sees 2 and asks with ?since if the first brought a version.
    const int server = poller.turn++ % static_cast<int>(b.servers.size());
    if (!poller.client || b.servers.size() > 1) poller.client = clientFrom(b, classIndex, server);
    // Every other poll asks for the whole table, the others only for a change since the last.
    const bool since = poller.turn % 2 == 0 && !poller.version.empty();
    const std::string path =
        "/api/classes/" + b.classes[classIndex].code + "/table" +
        (since ? "?since=" + httplib::detail::encode_query_param(poller.version) : "");
    const auto t0 = Clock::now();
    auto r = poller.client->Get(path, headersOf(b.teacher));
    const double ms = msSince(t0);
    Tally& t = since ? b.tableSince : b.table;
    if (r && (r->status == 200 || r->status == 304)) {
        // A 304 means no change and has no table to read, so the version known so far is kept.
        if (r->status == 200) poller.version = json::parse(r->body).value("version", "");
        t.ok(ms);
        return;
    }
    failure(b, t, r, ms);
}

// Runs the timed load. The threads share one queue of events: each takes the earliest that is due,
// puts its successor back, and does the request outside the lock. Meanwhile the calling thread
// measures memory and carries out the kill. Returns when the time is up and the requests under way
// have ended.
void runLoad(Bench& b) {
    // A fixed seed, so that runs with the same options get the same schedule and can be compared.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events;
    for (int i = 0; i < static_cast<int>(b.pupils.size()); ++i) {
        // Each pupil's first save falls at a random point of the first interval. Without this
        // spread all pupils would save in the same instant, and again at every interval after it.
        events.push({unit(random) * b.o.saveEvery, Kind::Save, i});
        events.push({unit(random) * b.o.handinEvery, Kind::Handin, i});
    }
    // Made at full size in one go: a Poller holds a mutex and cannot be moved, so this vector must
    // not grow.
    std::vector<Poller> pollers(b.classes.size());
    for (int k = 0; k < static_cast<int>(b.classes.size()); ++k)
        events.push({unit(random) * b.o.pollEvery, Kind::Poll, k});
    if (b.o.endlessAt >= 0) {
        b.endlessFrom = b.o.endlessAt;
        b.endlessUntil = b.o.endlessAt + 10;
        for (int i : b.classes[0].pupils) events.push({b.o.endlessAt, Kind::Endless, i});
    }

    std::mutex m;
    std::condition_variable ready;
    bool done = false;
    std::vector<std::thread> threads;
    // Set before the first thread is made, as every thread reads it through now().
    b.start = Clock::now();
    for (int t = 0; t < b.o.threads; ++t)
        threads.emplace_back([&] {
            for (;;) {
                Event e{};
                {
                    std::unique_lock l(m);
                    for (;;) {
                        if (done) return;
                        if (!events.empty()) {
                            const double wait = events.top().at - b.now();
                            if (wait <= 0) break;
                            // Never sleeps longer than 0.1 s, so a thread looks again soon even if
                            // another has meanwhile queued an earlier event and the wake-up went
                            // elsewhere.
                            ready.wait_for(l, std::chrono::duration<double>(std::min(wait, 0.1)));
                        } else {
                            ready.wait_for(l, std::chrono::milliseconds(100));
                        }
                    }
                    e = events.top();
                    events.pop();
                    // The next of the same kind, at a fixed rate from the first.
                    const double every = e.kind == Kind::Save     ? b.o.saveEvery
                                         : e.kind == Kind::Handin ? b.o.handinEvery
                                         : e.kind == Kind::Poll   ? b.o.pollEvery
                                                                  : -1;
                    // Counted from the time the event was due, not from now, so a slow server does
                    // not thin out the load: a save due at 3.2 s with an interval of 10 is
                    // followed by 13.2 and 23.2, however late it was sent. Endless hand-ins have
                    // no interval and come once.
                    if (every > 0 && e.at + every < b.o.duration)
                        events.push({e.at + every, e.kind, e.who});
                }
                // The queue may have a new top, so one waiting thread is woken to look at it.
                ready.notify_one();
                // The endless class hands in nothing else meanwhile.
                const bool endlessPupil = b.o.endlessAt >= 0 && b.pupils[e.who]->classIndex == 0;
                // For a poll, who is a class and not a pupil, so endlessPupil has no meaning
                // there; only the Handin case reads it. The lookup stays within bounds because
                // each class has at least one pupil.
                switch (e.kind) {
                    case Kind::Save:
                        doSave(b, *b.pupils[e.who]);
                        break;
                    case Kind::Handin:
                        if (!endlessPupil) doHandin(b, *b.pupils[e.who], false);
                        break;
                    case Kind::Poll:
                        doPoll(b, e.who, pollers[e.who]);
                        break;
                    case Kind::Endless:
                        doHandin(b, *b.pupils[e.who], true);
                        break;
                }
            }
        });

    // The memory, once a second; the kill and the restart when asked for.
    bool killed = false;
    while (b.now() < b.o.duration) {
        for (ServerProcess& s : b.servers) {
            if (s.pid <= 0) continue;
            const auto [own, all] = residentKb(s.pid);
            // Only this thread writes the peaks, so a load followed by a store loses nothing.
            b.peakOwnKb = std::max(b.peakOwnKb.load(), own);
            b.peakAllKb = std::max(b.peakAllKb.load(), all);
        }
        if (b.o.killAt >= 0 && !killed && b.now() >= b.o.killAt) {
            killed = true;
            // Set before the signal, so that requests cut off by it already find the flag.
            b.killing = true;
            // All servers go down before any is started again, so that for a moment nobody
            // answers, as in a real outage.
            for (ServerProcess& s : b.servers) s.stop(SIGKILL);
            std::printf("%6.1f s: SIGKILL of the server%s\n", b.now(),
                        b.servers.size() > 1 ? "s" : "");
            for (ServerProcess& s : b.servers) s.start();
            for (ServerProcess& s : b.servers)
                if (!s.waitUp(30)) fatal(b, "the server did not come back after the kill");
            std::printf("%6.1f s: up again\n", b.now());
            b.killing = false;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    {
        // From here on the threads take nothing more: events still in the queue are dropped, and
        // only requests already sent are finished.
        std::lock_guard l(m);
        done = true;
    }
    ready.notify_all();
    for (std::thread& t : threads) t.join();
}

// --- The check at the end ----------------------------------------------------------------

// A read that waits out the server's rate limits.
httplib::Result patientGet(httplib::Client& c, const std::string& path, const Session& s) {
    for (int attempt = 0;; ++attempt) {
        auto r = c.Get(path, headersOf(s));
        // Gives back whatever is not a 429, a missing answer included, and the 429 itself after
        // the 21st try. The caller has to check both.
        if (!r || r->status != 429 || attempt == 20) return r;
        const int wait = std::max(1, std::atoi(r->get_header_value("Retry-After").c_str()));
        std::this_thread::sleep_for(std::chrono::seconds(wait));
    }
}

// Every save and hand-in answered "done" is there, as each pupil reads it back (from the
// other server, when there are two).
int lostWrites(Bench& b) {
    int lost = 0;
    for (std::size_t i = 0; i < b.pupils.size(); ++i) {
        // The servers must still be running, and the load threads must have ended. Pupils are read
        // one after another, each with the session from sign-in.
        Pupil& p = *b.pupils[i];
        std::unique_ptr<httplib::Client> client = clientFrom(
            b, p.classIndex, static_cast<int>(i + 1) % static_cast<int>(b.servers.size()));
        httplib::Client& c = *client;
        if (b.filesApi && p.fileAcked) {
            auto r = patientGet(c, "/api/files/PENKKI.KGB", p.session);
            const json got = r && r->status == 200 ? json::parse(r->body) : json();
            // A failed read leaves got null, which must be tested first because value() throws on
            // null. A version below the acknowledged one means the save is gone; a higher one is
            // no loss, since a later save may have gone through without its answer arriving.
            if (got.is_null() || got.value("version", -1) < p.fileVersion) {
                ++lost;
                std::printf("lost: %s's save version %d (%s)\n", p.name.c_str(), p.fileVersion,
                            describe(r).c_str());
            } else if (got.value("version", -1) == p.fileVersion &&
                       got.value("data_b64", "") != base64(p.fileData)) {
                ++lost;
                std::printf("lost: %s's save version %d holds other bytes\n", p.name.c_str(),
                            p.fileVersion);
            }
        }
        for (const auto& [assignment, ids] : p.handins) {
            auto r = patientGet(c, "/api/handins?assignment=" + assignment, p.session);
            if (!r || r->status != 200) {
                // Without the list none of these hand-ins can be shown to exist, so all of them
                // count as lost.
                lost += static_cast<int>(ids.size());
                std::printf("lost: %s's hand-ins of %s (%s)\n", p.name.c_str(), assignment.c_str(),
                            describe(r).c_str());
                continue;
            }
            std::vector<long long> there;
            for (const json& h : json::parse(r->body)) there.push_back(h.at("id"));
            for (long long id : ids)
                if (std::find(there.begin(), there.end(), id) == there.end()) {
                    ++lost;
                    std::printf("lost: %s's hand-in %lld of %s\n", p.name.c_str(), id,
                                assignment.c_str());
                }
        }
    }
    return lost;
}

// Sorts its own copy and takes the value at index q * n, cut to a whole number, with no averaging.
// With 100 values the 99th percentile is index 99, the largest; with 4 the median is index 2, the
// upper of the two in the middle. An empty list gives 0.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    return v[i];
}

// Prints one row, with the causes of failure under it, and returns the number of failures that
// count against the run. A goal of 0 or less means none. A missed goal is only printed: it does
// not change the returned number, and so not the exit status.
int report(Tally& t, const char* what, double goal) {
    std::lock_guard l(t.m);
    int failed = 0;
    for (const auto& [why, n] : t.failures) failed += why.starts_with("429 (waited)") ? 0 : n;
    if (t.ms.empty() && t.failures.empty()) return 0;
    const double p99 = percentile(t.ms, 0.99);
    std::printf("%-28s %7zu  %7.1f  %7.1f  %7.1f  %8.1f  %s\n", what, t.ms.size(),
                percentile(t.ms, 0.5), percentile(t.ms, 0.95), p99,
                t.ms.empty() ? 0.0 : *std::max_element(t.ms.begin(), t.ms.end()),
                goal <= 0    ? ""
                : p99 < goal ? "goal met"
                             : "GOAL MISSED");
    for (const auto& [why, n] : t.failures) std::printf("    %-24s %d x %s\n", "", n, why.c_str());
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    Bench b;
    b.o = parse(argc, argv);
    if (!fs::exists(b.o.server)) usage("no server at " + b.o.server + " (build karel-server)");
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char templ[] = "/tmp/karel-bench-XXXXXX";
    if (!::mkdtemp(templ)) usage("no temporary folder");
    b.dir = templ;
    for (int k = 0; k < b.o.processes; ++k) {
        ServerProcess s;
        s.port = freePort();
        // The first entry is the program itself, as spawn expects. The whole list is kept in
        // ServerProcess for the restart.
        s.args = {b.o.server, "--listen", "127.0.0.1:" + std::to_string(s.port), "--lessons",
                  b.o.lessons};
        for (const std::string& a : databaseArgs(b.o, b.dir / "data")) s.args.push_back(a);
        if (b.o.workers > 0) {
            s.args.push_back("--workers");
            s.args.push_back(std::to_string(b.o.workers));
        }
        s.log = b.dir / ("server" + std::to_string(k) + ".log");
        b.servers.push_back(s);
    }
    // The first makes or migrates the schema alone; the others start once it is up.
    for (ServerProcess& s : b.servers) {
        s.start();
        if (!s.waitUp(30)) fatal(b, "the server did not start");
    }
    const auto setUpStart = Clock::now();
    setUp(b);
    std::printf(
        "karel-server %s, %s, %d process%s; %d classes x %d pupils, %zu exercises each; "
        "set-up %.1f s\n",
        b.o.server.c_str(), b.o.database.empty() ? "SQLite" : "PostgreSQL", b.o.processes,
        b.o.processes > 1 ? "es" : "", b.o.classes, b.o.pupils,
        b.classes.front().assignments.size(), msSince(setUpStart) / 1000);
    std::printf(
        "load: a save every %.0f s and a hand-in every %.0f s per pupil, a table poll "
        "every %.1f s per class, for %.0f s\n",
        b.o.saveEvery, b.o.handinEvery, b.o.pollEvery, b.o.duration);
    // Shows the heading before the long load begins, even when the output goes to a file or a
    // pipe.
    std::fflush(stdout);
    runLoad(b);
    // Has to come after the load and before the servers are stopped below, as it reads everything
    // back over HTTP.
    const int lost = lostWrites(b);

    std::printf("\n%-28s %7s  %7s  %7s  %7s  %8s\n", "ms", "count", "median", "p95", "p99", "max");
    int failed = report(b.login, "pupil's sign-in", 0);
    if (!b.filesApi)
        std::printf("%-28s the server has no files API (PUT /api/files): none\n", "save");
    failed += report(b.save, "save (PUT /api/files)", 50);
    failed += report(b.handin, "hand-in (POST /api/handins)", 200);
    failed += report(b.table, "teacher's table, whole", 20);
    failed += report(b.tableSince, "teacher's table, ?since", 20);
    if (b.o.endlessAt >= 0) {
        failed += report(b.endless, "endless hand-in (class 1)", 0);
        failed += report(b.saveDuringEndless, "save, 10 s from the endless", 50);
    }
    std::printf("server memory, peak: %.1f MB (with its grading workers %.1f MB)\n",
                static_cast<double>(b.peakOwnKb) / 1024, static_cast<double>(b.peakAllKb) / 1024);
    if (b.o.killAt >= 0)
        std::printf(
            "requests unanswered while the server was down: %d; saves then in conflict "
            "with one whose answer was cut off: %d\n",
            b.unansweredDuringKill.load(), b.conflictsAfterKill.load());
    std::printf("errors: %d, writes answered \"done\" and lost: %d\n", failed, lost);
    for (ServerProcess& s : b.servers) s.stop(SIGTERM);
    // The folder with the data and the logs is removed only after a clean run; otherwise it is
    // kept and its path printed.
    if (failed == 0 && lost == 0)
        fs::remove_all(b.dir);
    else
        std::printf("server logs kept in %s\n", b.dir.c_str());
    return failed == 0 && lost == 0 ? 0 : 1;
}
