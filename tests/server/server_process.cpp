/*
 * Runs the real server binary as a child process and talks to it over HTTP, for the tests that
 * need a whole server. A test makes a TestDatabase, adds a teacher by running the binary once, and
 * starts a ServerProcess on the same arguments; its constructor waits until the server has printed
 * its address. Clients then connect to that port and carry the session cookie and CSRF token from
 * one request to the next. The database must outlive the server that uses it.
 */
#include "server/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/postgres_database.h"
#include "platform/secrets.h"

namespace server_test {

namespace {

// Sanitizer builds start and grade several times slower.
constexpr auto StartLimit = std::chrono::seconds(60);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Starts the binary with its output and errors going into one pipe. The caller gets the reading
// end and must close it, and must also wait for the process.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& limits, int& outputFd) {
    int pipeFds[2];
    // Close-on-exec keeps the pipe out of other children started meanwhile. One of them holding
    // the writing end would keep the reader from ever seeing the end of the output. The copies
    // made by dup2 don't have the flag and so stay open in the server.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> argv;
    if (limits.empty()) {
        argv.push_back(KAREL_SERVER_BINARY);
    } else {
        // The shell sets the limit and then becomes the server, so the pid stays the same and
        // signals reach the server itself. The binary comes in as $0 and its arguments as $@,
        // which spares quoting them.
        argv = {"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\"", KAREL_SERVER_BINARY};
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of argv, which must not change from here on. All of it
    // is made before the fork, so the child only makes system calls.
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    outputFd = pipeFds[0];
    return pid;
}

// Follows the shell's way of putting exit codes and signals in one number: exit(1) gives 1, death
// by SIGKILL gives 128 + 9 = 137.
int exitStatusOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string engineName(Engine e) { return e == Engine::Sqlite ? "SQLite" : "PostgreSQL"; }

std::string postgresUrl() {
    if (const char* url = std::getenv("KAREL_TEST_POSTGRES"); url && *url) return url;
    // A file that is not there reads as empty, so an empty result means that no PostgreSQL is set
    // up for the tests.
    std::string url = readFile(KAREL_TEST_POSTGRES_FILE);
    while (!url.empty() && (url.back() == '\n' || url.back() == ' ')) url.pop_back();
    return url;
}

bool postgresRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

TestDatabase::TestDatabase(Engine e) : engine(e) {
    if (engine == Engine::Sqlite) return;
    const std::string base = postgresUrl();
    // url stays empty, and the destructor takes that to mean that there is nothing to drop.
    if (base.empty()) return;
    platform::initialiseSecrets();
    // The process number and a digest of the temporary folder's path keep apart the databases of
    // tests that run at the same time on one PostgreSQL server.
    name = "karel_test_" + std::to_string(::getpid()) + "_" +
           platform::tokenDigest(folder.path()).substr(0, 8);
    platform::PostgresDatabase server(base);
    server.connect()->query("CREATE DATABASE " + name);
    const std::size_t at = base.find("/postgres");
    url = base.substr(0, at) + "/" + name + base.substr(at + 9);
}

TestDatabase::~TestDatabase() {
    if (url.empty()) return;
    // An exception must not leave a destructor, so a failed drop is reported as a test failure
    // instead. FORCE ends connections that are still open, which would otherwise block the drop.
    try {
        platform::PostgresDatabase server(postgresUrl());
        server.connect()->query("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the test database was not dropped: " << e.what();
    }
}

std::vector<std::string> TestDatabase::arguments() const {
    if (engine == Engine::Sqlite) return {"--data", folder.at("data")};
    return {"--database", url};
}

ServerProcess::ServerProcess(std::vector<std::string> arguments, std::string limits) {
    bool listen = false;
    for (const std::string& a : arguments) listen = listen || a == "--listen";
    // Port 0 lets the system pick a free port, so servers of several tests can run side by side.
    // The port it picked is read from the line the server prints.
    if (!listen) arguments.insert(arguments.end(), {"--listen", "127.0.0.1:0"});
    child = spawn(arguments, limits, outputFd);
    const std::regex ready(R"(Karel-palvelin: https?://[^ ]*:([0-9]+)/)");
    const auto deadline = std::chrono::steady_clock::now() + StartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch m;
        if (std::regex_search(printed, m, ready)) {
            listening = std::stoi(m[1]);
            return;
        }
        pollfd p{outputFd, POLLIN, 0};
        // Waiting at most 100 ms at a time lets the deadline be looked at even when the server
        // prints nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(outputFd, buffer, sizeof buffer);
        // The end of the output means that the server has gone, so there is no use in waiting out
        // the limit. No port is noted then.
        if (n <= 0) break;
        printed.append(buffer, static_cast<std::size_t>(n));
    }
}

ServerProcess::~ServerProcess() {
    if (child > 0) stop(SIGKILL);
}

int ServerProcess::stop(int signal) {
    // A second call, or the destructor after a stop, must not signal or wait for a number that may
    // by now belong to another process.
    if (child <= 0) return -1;
    ::kill(child, signal);
    const int status = exitStatusOf(child);
    child = -1;
    // The rest of what it printed, for the test to look at.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(outputFd, buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<std::size_t>(n));
    ::close(outputFd);
    return status;
}

int runServer(const std::vector<std::string>& arguments, std::string& output) {
    int fd = -1;
    const pid_t pid = spawn(arguments, "", fd);
    char buffer[4096];
    ssize_t n;
    // Read to the end before waiting: a child that fills the pipe would block on writing and never
    // exit.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return exitStatusOf(pid);
}

std::string Reply::header(const std::string& name) const {
    // Names of HTTP headers are the same in upper and lower case.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

Client::Client(int p) : port(p) {}
Client::~Client() = default;

Reply Client::raw(const std::string& method, const std::string& path, const std::string& body,
                  const std::map<std::string, std::string>& headers) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(120, 0);
    httplib::Headers h;
    for (const auto& [name, value] : headers) h.emplace(name, value);
    const std::string type =
        headers.count("Content-Type") ? headers.at("Content-Type") : "application/json";
    // The type is handed to httplib as an argument of its own, so it is taken out of the headers
    // to keep it from being sent twice.
    h.erase("Content-Type");
    httplib::Result r = method == "GET"    ? http.Get(path.c_str(), h)
                        : method == "POST" ? http.Post(path.c_str(), h, body, type.c_str())
                        : method == "PUT"  ? http.Put(path.c_str(), h, body, type.c_str())
                                           : http.Delete(path.c_str(), h, body, type.c_str());
    Reply reply;
    // With no answer the status stays 0, which tests use to tell a dead connection from a refusal.
    if (!r) return reply;
    reply.status = r->status;
    reply.body = r->body;
    for (const auto& [name, value] : r->headers) reply.headers.emplace(name, value);
    // With exceptions turned off, a broken body gives a discarded JSON value and the test can
    // still look at the status and body.
    if (reply.header("Content-Type").rfind("application/json", 0) == 0)
        reply.json = nlohmann::json::parse(reply.body, nullptr, false);
    const std::string setCookie = reply.header("Set-Cookie");
    if (setCookie.rfind("karel_session=", 0) == 0) {
        // "karel_session=" has 14 characters. From "karel_session=ab12; Path=/" the semicolon is
        // at 18, so 4 characters are taken: "ab12". Without a semicolon the rest of the header is
        // taken.
        cookie = setCookie.substr(14, setCookie.find(';') - 14);
    }
    return reply;
}

Reply Client::send(const std::string& method, const std::string& path, const std::string& body) {
    std::map<std::string, std::string> headers;
    if (!cookie.empty()) headers["Cookie"] = "karel_session=" + cookie;
    // Requests other than GET carry the token that the last successful login gave.
    if (!csrf.empty() && method != "GET") headers["X-Karel-CSRF"] = csrf;
    headers["Origin"] = "http://127.0.0.1:" + std::to_string(port);
    return raw(method, path, body, headers);
}

Reply Client::get(const std::string& path) { return send("GET", path, ""); }
Reply Client::post(const std::string& path, const nlohmann::json& body) {
    return send("POST", path, body.dump());
}
Reply Client::put(const std::string& path, const nlohmann::json& body) {
    return send("PUT", path, body.dump());
}
Reply Client::del(const std::string& path) { return send("DELETE", path, ""); }

Reply Client::teacherLogin(const std::string& name, const std::string& password) {
    Reply r = post("/api/teacher/login", {{"name", name}, {"password", password}});
    if (r.status == 200) csrf = r.json.value("csrf", "");
    return r;
}

Reply Client::pupilLogin(const std::string& code, std::int64_t pupil, const std::string& word) {
    Reply r = post("/api/pupil/login", {{"class_code", code}, {"pupil_id", pupil}, {"word", word}});
    if (r.status == 200) csrf = r.json.value("csrf", "");
    return r;
}

void Client::forget() {
    cookie.clear();
    csrf.clear();
}

// ids[i] and words[i] belong to the same pupil, in the order of the server's answer. If the class
// is not made, the failure is recorded and an empty MadeClass returned, since an ASSERT can't be
// used in a function that returns a value.
MadeClass makeClass(Client& teacher, const std::string& name,
                    const std::vector<std::string>& pupils) {
    MadeClass made;
    Reply r = teacher.post("/api/classes", {{"name", name}, {"pupils", pupils}});
    EXPECT_EQ(r.status, 201) << r.body;
    if (r.status != 201) return made;
    made.code = r.json["code"];
    for (const auto& p : r.json["pupils"]) {
        made.ids.push_back(p["id"]);
        made.words.push_back(p["word"]);
    }
    return made;
}

std::string lessonFile(const std::string& name) {
    return readFile(std::string(KAREL_SOURCE_DIR) + "/examples/" + name);
}

std::string programBytes(const std::vector<std::string>& lines) {
    std::string out;
    // The last line gets its CR LF too.
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

std::string base64(const std::string& bytes) { return platform::base64Encode(bytes); }

// The binary makes up the password and prints it after "salasana: ", so it is picked out of the
// output. If none is found, the test is marked as failed and gets an empty password.
std::string addTeacher(const TestDatabase& database, const std::string& name) {
    std::vector<std::string> arguments = database.arguments();
    arguments.insert(arguments.end(), {"--add-teacher", name});
    std::string output;
    EXPECT_EQ(runServer(arguments, output), 0) << output;
    std::smatch m;
    const std::regex password("salasana: ([a-z0-9-]+)");
    if (!std::regex_search(output, m, password)) {
        ADD_FAILURE() << "no password in: " << output;
        return "";
    }
    return m[1];
}

}  // namespace server_test
