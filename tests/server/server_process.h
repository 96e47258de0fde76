#pragma once
// The real karel-server started for a test on a free loopback port with a data folder of its
// own (SQLite) or a fresh PostgreSQL database, and a client that talks HTTP to it as the pages
// do: the session cookie kept, the CSRF token sent with every change.

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace server_test {

enum class Engine { Sqlite, Postgres };
std::string engineName(Engine e);

// The PostgreSQL cluster the tests were given ("" for none): $KAREL_TEST_POSTGRES, else the
// one that tests/support/pg_cluster.sh started for this build.
std::string postgresUrl();
// Under CI a missing PostgreSQL is a failure, elsewhere a skip.
bool postgresRequired();

// A database of its own for one test: a file in a temporary folder, or a PostgreSQL database
// made for it and dropped at the end.
class TestDatabase {
  public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    bool available() const { return engine == Engine::Sqlite || !url.empty(); }
    // The server's arguments that select it.
    std::vector<std::string> arguments() const;
    Engine engine;
    testing_support::TempDir folder;
    std::string url;  // PostgreSQL's, with the test's own database
    std::string name;
};

// Skips the test (or fails it under CI) when the engine is not there.
#define KAREL_NEED(database)                                                          \
    do {                                                                              \
        if (!(database).available()) {                                                \
            if (::server_test::postgresRequired()) FAIL() << "PostgreSQL is missing"; \
            GTEST_SKIP() << "no PostgreSQL for the tests";                            \
        }                                                                             \
    } while (0)

class ServerProcess {
  public:
    // Starts karel-server with these arguments and --listen 127.0.0.1:0 (unless given), and
    // waits until it listens; output holds what it printed before.
    explicit ServerProcess(std::vector<std::string> arguments, std::string limits = "");
    ~ServerProcess();
    bool started() const { return listening > 0; }
    int port() const { return listening; }
    pid_t pid() const { return child; }
    const std::string& output() const { return printed; }
    // Sends the signal and waits for the exit: the exit status, or 128 + the signal.
    int stop(int signal);

  private:
    pid_t child = -1;
    int listening = 0;
    int outputFd = -1;
    std::string printed;
};

// Runs karel-server to its end (for --add-teacher, --backup): its exit status and output.
int runServer(const std::vector<std::string>& arguments, std::string& output);

struct Reply {
    int status = 0;
    nlohmann::json json;  // null unless the body was JSON
    std::string body;
    std::multimap<std::string, std::string> headers;
    std::string header(const std::string& name) const;
};

class Client {
  public:
    explicit Client(int port);
    ~Client();
    Reply get(const std::string& path);
    Reply post(const std::string& path, const nlohmann::json& body = nlohmann::json::object());
    Reply put(const std::string& path, const nlohmann::json& body);
    Reply del(const std::string& path);
    // A request exactly as given: no cookie, token or Origin added unless in headers.
    Reply raw(const std::string& method, const std::string& path, const std::string& body,
              const std::map<std::string, std::string>& headers);

    Reply teacherLogin(const std::string& name, const std::string& password);
    Reply pupilLogin(const std::string& code, std::int64_t pupil, const std::string& word);
    void forget();  // drops the cookie and the token

    std::string cookie;
    std::string csrf;

  private:
    Reply send(const std::string& method, const std::string& path, const std::string& body);
    int port;
};

// A class made by a signed-in teacher: its code and each pupil's id and word.
struct MadeClass {
    std::string code;
    std::vector<std::int64_t> ids;
    std::vector<std::string> words;
};
MadeClass makeClass(Client& teacher, const std::string& name,
                    const std::vector<std::string>& pupils);

// The bytes of a file of the lesson pack, and a program text in a KGB file's form.
std::string lessonFile(const std::string& name);
std::string programBytes(const std::vector<std::string>& lines);
std::string base64(const std::string& bytes);

// A teacher made with --add-teacher in that database; the one-time password.
std::string addTeacher(const TestDatabase& database, const std::string& name);

}  // namespace server_test
