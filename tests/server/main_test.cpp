// karel-server as a service runs it: stopped with SIGTERM in the middle of a request, killed
// with SIGKILL in the middle of writes, out of disk, backed up while it runs, and a class's
// worth of endless programs handed in at once.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <httplib.h>

#include "platform/sqlite_database.h"
#include "server/server_process.h"
#include "support/shell_command.h"

namespace server_test {
namespace {

using nlohmann::json;

// Four left turns bring the robot back to the way it faced, so once FRONT-IS-CLEAR holds it goes
// on holding and TURNOFF is not reached. Only the step limit ends such a run.
const std::vector<std::string> Endless = {"BEGINNING-OF-PROGRAM",
                                          "  WHILE FRONT-IS-CLEAR DO",
                                          "  BEGIN",
                                          "    TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT",
                                          "  END;",
                                          "  TURNOFF",
                                          "END-OF-PROGRAM"};

// The list is taken by value, so the caller's own arguments stay as they were. The two workers
// asked for here are the two child processes that the test of killed graders counts.
std::vector<std::string> withLessons(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(),
                     {"--lessons", std::string(KAREL_SOURCE_DIR) + "/examples", "--workers", "2"});
    return arguments;
}

std::string integrityOf(const std::string& file) {
    platform::SqliteDatabase d(file);
    return d.connect()->query("PRAGMA integrity_check").at(0).text(0);
}

TEST(Stopping, SigtermAnswersTheRequestInFlightThenExitsCleanly) {
    TestDatabase database(Engine::Sqlite);
    const std::string password = addTeacher(database, "Opettaja");
    ServerProcess server(withLessons(database.arguments()));
    ASSERT_TRUE(server.started()) << server.output();
    Client t(server.port());
    ASSERT_EQ(t.teacherLogin("Opettaja", password).status, 200);
    // A hundred words hashed take the request well past the signal.
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) names.push_back("Oppilas " + std::to_string(i));
    Reply made;
    // The post blocks until its answer comes, so it needs a thread of its own while this one sends
    // the signal. made belongs to that thread until the join.
    std::thread request([&] {
        made = t.post("/api/classes", {{"name", "Iso"}, {"pupils", names}});
    });
    // The signal has to land after the server has taken the request and before it has answered.
    // Without the pause it could come before the request is even sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // stop() returns only when the process has ended. A server that SIGTERM simply killed would
    // give 128 + 15 = 143, so 0 shows that it caught the signal and left by itself.
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
    request.join();
    EXPECT_EQ(made.status, 201) << made.body;
    EXPECT_NE(server.output().find("Karel-palvelin pysähtyi."), std::string::npos)
        << server.output();

    // A second server over the same data shows that the class answered with 201 was really stored,
    // with all its hundred pupils, and not just promised on the way out.
    ServerProcess again(withLessons(database.arguments()));
    ASSERT_TRUE(again.started()) << again.output();
    Client t2(again.port());
    ASSERT_EQ(t2.teacherLogin("Opettaja", password).status, 200);
    const Reply classes = t2.get("/api/classes");
    ASSERT_EQ(classes.json.size(), 1u);
    EXPECT_EQ(classes.json[0]["pupils"], 100);
}

class Killed : public ::testing::TestWithParam<Engine> {};

// Six pupils write at once until the server is killed, and each notes only what was answered as
// done. A server started again on the same database must then have all of that.
TEST_P(Killed, EveryWriteAnsweredDoneIsThereAfterSigkill) {
    TestDatabase database(GetParam());
    KAREL_NEED(database);
    const std::string password = addTeacher(database, "Opettaja");
    auto server = std::make_unique<ServerProcess>(withLessons(database.arguments()));
    ASSERT_TRUE(server->started()) << server->output();
    Client t(server->port());
    ASSERT_EQ(t.teacherLogin("Opettaja", password).status, 200);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back("Oppilas " + std::to_string(i));
    const MadeClass c = makeClass(t, "K", names);
    ASSERT_EQ(t.post("/api/classes/" + c.code + "/assignments", {{"lesson", "01SEINA"}}).status,
              201);

    // What the server has confirmed to one pupil. A write cut off by the kill is not noted here,
    // so losing it is no failure. savedVersion is also the base of the pupil's next save, and 0
    // means that no save was confirmed.
    struct Done {
        std::vector<std::int64_t> handIns;
        std::int64_t savedVersion = 0;
    };
    std::vector<Done> done(names.size());
    std::atomic<bool> killed{false};
    std::vector<std::thread> pupils;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each thread touches only its own done[i], and the vector keeps its size, so no lock is
        // needed. The threads hold server by reference, so they must be joined before it is
        // replaced below.
        pupils.emplace_back([&, i] {
            Client p(server->port());
            if (p.pupilLogin(c.code, c.ids[i], c.words[i]).status != 200) return;
            for (int n = 0; !killed && n < 400; ++n) {
                // Rounds 0, 20, 40 and so on hand in a program and the nineteen between them save
                // a file, so the kill may hit either kind of write.
                if (n % 20 == 0) {
                    Reply h =
                        p.post("/api/handins", {{"assignment", "01SEINA"},
                                                {"program_b64", base64(programBytes(Endless))}});
                    if (h.status == 201) done[i].handIns.push_back(h.json["id"]);
                } else {
                    // The base is the version last confirmed, so each save builds on the one
                    // before. After a save that failed the old base is kept.
                    Reply s = p.put("/api/files/P.KGB", {{"base", done[i].savedVersion},
                                                         {"data_b64", base64(std::to_string(n))}});
                    if (s.status == 200) done[i].savedVersion = s.json["version"];
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // Set before the signal so that a thread stops after the request it is in, rather than running
    // through its remaining rounds against a server that is gone.
    killed = true;
    // 128 + 9 = 137 shows that the signal ended the server. Any other status would mean that it
    // had already gone down by itself.
    EXPECT_EQ(server->stop(SIGKILL), 128 + SIGKILL);
    for (std::thread& p : pupils) p.join();

    server = std::make_unique<ServerProcess>(withLessons(database.arguments()));
    ASSERT_TRUE(server->started()) << server->output();
    Client after(server->port());
    ASSERT_EQ(after.teacherLogin("Opettaja", password).status, 200);
    std::size_t writes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::int64_t id : done[i].handIns)
            EXPECT_EQ(after.get("/api/handins/" + std::to_string(id)).status, 200) << id;
        Reply data = after.get("/api/pupils/" + std::to_string(c.ids[i]) + "/data");
        ASSERT_EQ(data.status, 200);
        if (done[i].savedVersion > 0) {
            ASSERT_EQ(data.json["files"].size(), 1u);
            // At least, not exactly: the kill may come after a save is stored and before its
            // answer is sent. With 57 confirmed, finding 58 is right, while finding 56 means a
            // confirmed save was lost.
            EXPECT_GE(data.json["files"][0]["version"], done[i].savedVersion);
        }
        // The version reached is counted as the number of saves made.
        writes += done[i].handIns.size() + static_cast<std::size_t>(done[i].savedVersion);
    }
    EXPECT_GT(writes, 10u);  // the kill came in the middle of the work, not before it
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(integrityOf(database.folder.at("data/karel.sqlite3")), "ok");
    }
}

// The engine's name becomes the last part of the test's name, so a failure tells which database it
// was on.
INSTANTIATE_TEST_SUITE_P(Engines, Killed, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return engineName(engine.param); });

// A limit on file size plays the part of a full disk. Assignments are added until one is refused,
// then the ones accepted are looked for, first in the limited server and then in one started
// without the limit.
TEST(FullDisk, AWriteThatDoesNotFitIsAClearErrorAndCorruptsNothing) {
    TestDatabase database(Engine::Sqlite);
    const std::string password = addTeacher(database, "Opettaja");
    // Files of this process and its children may grow to 1-2 MB (ulimit's blocks differ by shell).
    auto server =
        std::make_unique<ServerProcess>(withLessons(database.arguments()), "ulimit -f 2048");
    ASSERT_TRUE(server->started()) << server->output();
    Client t(server->port());
    ASSERT_EQ(t.teacherLogin("Opettaja", password).status, 200);
    const MadeClass c = makeClass(t, "Täysi", {"Aino K"});
    // Each world is as large as a teacher may upload: 64 KiB.
    const std::string world = lessonFile("01SEINA.KAR") + std::string(64 * 1024 - 1674, '\0');
    std::vector<std::string> stored;
    Reply refused;
    // A status of 0 means that nothing has been refused yet. Each round sends the world twice, 128
    // KiB before encoding, so a limit of 1-2 MB is met long before 200 rounds; that count only
    // keeps the loop from running on for ever.
    for (int i = 0; i < 200 && refused.status == 0; ++i) {
        const std::string name = "T" + std::to_string(i);
        Reply r =
            t.post("/api/classes/" + c.code + "/assignments",
                   {{"name", name}, {"world_b64", base64(world)}, {"goal_b64", base64(world)}});
        if (r.status == 201)
            stored.push_back(name);
        else
            refused = r;
    }
    ASSERT_EQ(refused.status, 503) << refused.body;
    EXPECT_EQ(refused.json["error"], "unavailable");
    EXPECT_NE(refused.json["message"].get<std::string>().find("levy voi olla täynnä"),
              std::string::npos);
    // Several must have fitted first, or the limit would have hit the server's start and not its
    // growth.
    EXPECT_GT(stored.size(), 3u);
    // What is there is still read.
    EXPECT_EQ(t.get("/api/classes/" + c.code).json["assignments"].size(), stored.size());
    // The limited server has to be gone before the next one opens the same data folder. The limit
    // was set in its own shell, so the new server doesn't inherit it.
    server->stop(SIGTERM);

    ServerProcess roomy(withLessons(database.arguments()));
    ASSERT_TRUE(roomy.started()) << roomy.output();
    Client t2(roomy.port());
    ASSERT_EQ(t2.teacherLogin("Opettaja", password).status, 200);
    const Reply after = t2.get("/api/classes/" + c.code);
    ASSERT_EQ(after.json["assignments"].size(), stored.size());
    // The names are compared by position, so the order of adding must survive the restart too.
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(after.json["assignments"][i]["name"], stored[i]);
    EXPECT_EQ(integrityOf(database.folder.at("data/karel.sqlite3")), "ok");
    // With room again, writes go on.
    EXPECT_EQ(t2.post("/api/classes/" + c.code + "/assignments", {{"lesson", "01SEINA"}}).status,
              201);
}

TEST(Backup, IsTakenWhileTheServerRunsAndServesOnItsOwn) {
    TestDatabase database(Engine::Sqlite);
    const std::string password = addTeacher(database, "Opettaja");
    ServerProcess server(withLessons(database.arguments()));
    ASSERT_TRUE(server.started()) << server.output();
    Client t(server.port());
    ASSERT_EQ(t.teacherLogin("Opettaja", password).status, 200);
    const MadeClass c = makeClass(t, "Varma", {"Aino K", "Eero L"});

    testing_support::TempDir copy;
    // The backup is written under the file name that the server uses in its data folder, so the
    // copied folder can be given straight to --data below.
    copy.makeDirectory("data");
    std::string output;
    std::vector<std::string> arguments = database.arguments();
    arguments.insert(arguments.end(), {"--backup", copy.at("data/karel.sqlite3")});
    // This is a second process working on the data of the server that is still running, which is
    // the point of the test.
    EXPECT_EQ(runServer(arguments, output), 0) << output;
    // runServer() appends to the text, so what the first run printed must go before the second
    // run's message is looked for.
    output.clear();
    EXPECT_EQ(runServer(arguments, output), 1) << output;  // never over an existing file
    EXPECT_NE(output.find("is there already"), std::string::npos) << output;

    ServerProcess restored(withLessons({"--data", copy.at("data")}));
    ASSERT_TRUE(restored.started()) << restored.output();
    Client t2(restored.port());
    // The old password works on the copy only if the teacher's account was carried over along with
    // the class.
    ASSERT_EQ(t2.teacherLogin("Opettaja", password).status, 200);
    EXPECT_EQ(t2.get("/api/classes/" + c.code).json["pupils"].size(), 2u);
}

// Thirty pupils hand in endless programs while the thirty-first, pupils[30], saves a file again
// and again. The longest of those saves is held against the longest one measured before the
// hand-ins began.
TEST(Grading, AClassOfEndlessProgramsDoesNotHoldUpTheOthersSaves) {
    TestDatabase database(Engine::Sqlite);
    const std::string password = addTeacher(database, "Opettaja");
    ServerProcess server(withLessons(database.arguments()));
    ASSERT_TRUE(server.started()) << server.output();
    Client t(server.port());
    ASSERT_EQ(t.teacherLogin("Opettaja", password).status, 200);
    std::vector<std::string> names;
    for (int i = 0; i < 31; ++i) names.push_back("Oppilas " + std::to_string(i));
    const MadeClass c = makeClass(t, "30", names);
    ASSERT_EQ(t.post("/api/classes/" + c.code + "/assignments", {{"lesson", "01SEINA"}}).status,
              201);
    std::vector<Client> pupils;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // All sign in before anything is timed, so the cost of signing in stays out of the
        // figures. The vector is also done growing before the threads use its clients.
        pupils.emplace_back(server.port());
        ASSERT_EQ(pupils.back().pupilLogin(c.code, c.ids[i], c.words[i]).status, 200);
    }
    // Gives the slowest single save and not the average, since one save held up behind the graders
    // would vanish in a mean. version goes in and out by reference, so the second series continues
    // from where the first ended.
    auto longestOf = [&](int saves, std::int64_t& version) {
        auto longest = std::chrono::milliseconds(0);
        for (int n = 0; n < saves; ++n) {
            const auto start = std::chrono::steady_clock::now();
            Reply s =
                pupils[30].put("/api/files/P.KGB", {{"base", version}, {"data_b64", base64("x")}});
            longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start));
            EXPECT_EQ(s.status, 200) << s.body;
            version = s.json.value("version", version);
        }
        return longest;
    };
    std::int64_t version = 0;
    const auto quiet = longestOf(30, version);
    // One slot for each thread, so the threads write without a lock. The slots are read only after
    // the joins and hold the last round's answer.
    std::vector<int> statuses(30);
    std::vector<std::string> messages(30);
    std::vector<std::thread> storm;
    for (std::size_t i = 0; i < 30; ++i)
        storm.emplace_back([&, i] {
            // Three rounds by thirty pupils make 90 endless runs for two workers, which keeps a
            // queue standing while the saves are timed.
            for (int round = 0; round < 3; ++round) {
                Reply r = pupils[i].post(
                    "/api/handins",
                    {{"assignment", "01SEINA"}, {"program_b64", base64(programBytes(Endless))}});
                statuses[i] = r.status;
                messages[i] = r.json.value("message", r.body);
            }
        });
    // Runs on this thread while the others hand in. If the quiet series had 20 ms as its longest,
    // the bound below is 4 * 20 + 500 = 580 ms; the fixed part keeps a very quick quiet series
    // from making the bound too tight.
    const auto busy = longestOf(30, version);
    for (std::thread& th : storm) th.join();
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(statuses[i], 201) << i;
        // An endless program is still a hand-in that is accepted, with 201. Passing the step limit
        // is told in the message and not as a failed request.
        EXPECT_EQ(messages[i], "Ohjelma ei pysähtynyt: askelraja ylittyi.") << i;
    }
    RecordProperty("longest_save_quiet_ms", static_cast<int>(quiet.count()));
    RecordProperty("longest_save_during_hand_ins_ms", static_cast<int>(busy.count()));
    // Saves never wait for the graders: the longest is about what it is without them (the
    // machine's own hitches aside), never the graders' queue of a second or more.
    EXPECT_LT(busy.count(), 4 * quiet.count() + 500)
        << "without hand-ins " << quiet.count() << " ms";
}

// The processes whose parent is pid.
std::vector<pid_t> childrenOf(pid_t pid) {
    // Reads Linux's /proc, where each process has a folder named by its number and a stat line
    // that begins with number, name, state and parent.
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The process may end between the listing and this open. The line is then empty, has no
        // bracket and is passed over.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The name stands in brackets and may itself hold spaces or brackets, so the line is cut
        // at the last one. From "4711 (a) b) S 4700" what is left is "S 4700": state S, parent
        // 4700.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        // A killed child stays listed as a zombie, state Z, until its parent collects it. Leaving
        // those out makes a killed process count as gone at once.
        if (rest >> state >> parent && parent == pid && state != 'Z')
            children.push_back(std::stoi(name));
    }
    return children;
}

// A server with the lesson pack whose class 7B of one pupil has 01SEINA to do, that pupil
// signed in; handIn() sends the lesson's model solution.
class OnePupilGiven01Seina {
  public:
    OnePupilGiven01Seina()
        : password(addTeacher(database, "Opettaja")),
          server(withLessons(database.arguments())),
          teacher(server.port()),
          pupil(server.port()) {}

    // Signs in and makes the class; a test goes on only when this had no fatal failure.
    void setUp() {
        ASSERT_TRUE(server.started()) << server.output();
        ASSERT_EQ(teacher.teacherLogin("Opettaja", password).status, 200);
        const MadeClass c = makeClass(teacher, "7B", {"Aino K"});
        ASSERT_EQ(
            teacher.post("/api/classes/" + c.code + "/assignments", {{"lesson", "01SEINA"}}).status,
            201);
        ASSERT_EQ(pupil.pupilLogin(c.code, c.ids[0], c.words[0]).status, 200);
    }

    Reply handIn() {
        return pupil.post("/api/handins",
                          {{"assignment", "01SEINA"},
                           {"file", "SEINA.KGB"},
                           {"program_b64", base64(lessonFile("ratkaisut/01SEINA.KGB"))}});
    }

    // Members are built in this order whatever the constructor's list says: the teacher is added
    // before the server starts, and the clients need the port it got. They go in reverse, so the
    // server is stopped before its database is removed.
    TestDatabase database{Engine::Sqlite};
    const std::string password;
    ServerProcess server;
    Client teacher;
    Client pupil;
};

// Graders killed while they wait (by an administrator, the OOM killer) cost the pupil nothing:
// the hand-in goes to a grader started again and is graded as it should be.
TEST(Grading, GradersKilledWhileIdleAreStartedAgainForTheNextHandIn) {
    OnePupilGiven01Seina given;
    ASSERT_NO_FATAL_FAILURE(given.setUp());
    const std::vector<pid_t> graders = childrenOf(given.server.pid());
    ASSERT_EQ(graders.size(), 2u);
    for (pid_t g : graders) ASSERT_EQ(::kill(g, SIGKILL), 0);
    // A signal sent is not yet a process ended. Waiting until no live child is left makes sure
    // that the hand-in doesn't reach a grader that is just dying.
    while (!childrenOf(given.server.pid()).empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Reply r = given.handIn();
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json.value("solved", false), true) << r.body;
    // The hand-in may be given to a new grader, but it must be stored once and not twice.
    EXPECT_EQ(given.pupil.get("/api/handins?assignment=01SEINA").json.size(), 1u);
}

// A grader that waited over a minute for its first hand-in is still there to grade it: the
// first hand-in of a lesson comes long after the server started.
TEST(Grading, AGraderIdleForOverAMinuteStillGrades) {
    OnePupilGiven01Seina given;
    ASSERT_NO_FATAL_FAILURE(given.setUp());
    std::this_thread::sleep_for(std::chrono::seconds(65));
    const Reply r = given.handIn();
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json.value("solved", false), true) << r.body;
}

TEST(Tls, TheServerSpeaksHttpsAndItsCookieIsSecure) {
    testing_support::TempDir keys;
    // Makes a throwaway certificate signed by itself. Status 77 is kept for a machine without
    // openssl, so that the test is skipped there while a real failure of the command still fails
    // it.
    const testing_support::ShellOutcome made = testing_support::shell(
        "command -v openssl >/dev/null || exit 77; cd " + testing_support::shellWord(keys.path()) +
        " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 "
        "-subj /CN=127.0.0.1");
    if (made.status == 77) GTEST_SKIP() << "no openssl to make a certificate with";
    ASSERT_EQ(made.status, 0) << made.out;
    TestDatabase database(Engine::Sqlite);
    const std::string password = addTeacher(database, "Opettaja");
    std::vector<std::string> arguments = database.arguments();
    arguments.insert(arguments.end(),
                     {"--tls-cert", keys.at("cert.pem"), "--tls-key", keys.at("key.pem")});
    ServerProcess server(arguments);
    ASSERT_TRUE(server.started()) << server.output();
    EXPECT_NE(server.output().find("https://127.0.0.1:"), std::string::npos);
    httplib::SSLClient https("127.0.0.1", server.port());
    // No authority stands behind a certificate signed by itself, so the client would refuse the
    // connection if it checked.
    https.enable_server_certificate_verification(false);
    const json body = {{"name", "Opettaja"}, {"password", password}};
    httplib::Result r = https.Post("/api/teacher/login", body.dump(), "application/json");
    // The result is empty when there was no answer at all, and must be tested before r-> is used.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    const std::string cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    // Plain HTTP on the same port gets no answer.
    EXPECT_EQ(Client(server.port()).get("/api/session").status, 0);
    // Certificate and key are swapped here. A server that can't use them must give up rather than
    // start listening.
    ServerProcess wrong({"--data", database.folder.at("data"), "--tls-cert", keys.at("key.pem"),
                         "--tls-key", keys.at("cert.pem")});
    EXPECT_FALSE(wrong.started());
}

}  // namespace
}  // namespace server_test
