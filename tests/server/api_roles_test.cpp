// Every API call tried by everyone who must not make it: without a session, in the wrong role,
// and as the right role on another's class, pupil or hand-in; and every change without the
// CSRF token or from another origin. Each is refused before it does anything.

#include <gtest/gtest.h>

#include "server/server_process.h"

namespace server_test {
namespace {

using nlohmann::json;

// Who may make the call.
enum class Allowed {
    Anyone,         // any signed-in person
    Teacher,        // any teacher
    OwnTeacher,     // the teacher of the class or pupil in the path
    Pupil,          // any pupil (their own data only, by construction)
    OwnerOrTeacher  // the pupil who made the hand-in, or the teacher of the class
};

// One row drives both tests: the path is a template that pathOf fills in, and refusalFor turns the
// permission into the status each caller should get. A placeholder that pathOf does not know would
// be sent as it stands.
struct Route {
    const char* method;
    const char* path;  // {code}, {pupil} and {handin} are class A's, pupil A1's, A1's hand-in's
    Allowed allowed;
};

// 01SEINA and P.KGB are written out because SetUp creates them under those names. The base=1 of
// the last row equals the version that SetUp's file has, so an outdated base cannot be what gets
// that DELETE refused.
const Route Routes[] = {
    {"GET", "/api/session", Allowed::Anyone},
    {"POST", "/api/logout", Allowed::Anyone},
    {"POST", "/api/teacher/password", Allowed::Teacher},
    {"GET", "/api/classes", Allowed::Teacher},
    {"POST", "/api/classes", Allowed::Teacher},
    {"GET", "/api/classes/{code}", Allowed::OwnTeacher},
    {"DELETE", "/api/classes/{code}", Allowed::OwnTeacher},
    {"POST", "/api/classes/{code}/pupils", Allowed::OwnTeacher},
    {"POST", "/api/classes/{code}/words", Allowed::OwnTeacher},
    {"POST", "/api/pupils/{pupil}/word", Allowed::OwnTeacher},
    {"DELETE", "/api/pupils/{pupil}", Allowed::OwnTeacher},
    {"GET", "/api/pupils/{pupil}/data", Allowed::OwnTeacher},
    {"GET", "/api/pupils/{pupil}/handins?assignment=01SEINA", Allowed::OwnTeacher},
    {"GET", "/api/lessons", Allowed::Teacher},
    {"POST", "/api/classes/{code}/assignments", Allowed::OwnTeacher},
    {"DELETE", "/api/classes/{code}/assignments/01SEINA", Allowed::OwnTeacher},
    {"GET", "/api/classes/{code}/table", Allowed::OwnTeacher},
    {"GET", "/api/classes/{code}/export.csv", Allowed::OwnTeacher},
    {"GET", "/api/classes/{code}/export.csv?format=excel", Allowed::OwnTeacher},
    {"GET", "/api/classes/{code}/programs.zip", Allowed::OwnTeacher},
    {"GET", "/api/log", Allowed::Teacher},
    {"GET", "/api/assignments", Allowed::Pupil},
    {"POST", "/api/handins", Allowed::Pupil},
    {"GET", "/api/handins?assignment=01SEINA", Allowed::Pupil},
    {"GET", "/api/handins/{handin}", Allowed::OwnerOrTeacher},
    {"GET", "/api/files", Allowed::Pupil},
    {"GET", "/api/files/P.KGB", Allowed::Pupil},
    {"PUT", "/api/files/P.KGB", Allowed::Pupil},
    {"DELETE", "/api/files/P.KGB?base=1", Allowed::Pupil},
};

// The values double as indexes into Roles::callers, so their order is free but they must stay
// consecutive from 0. A new value also needs one more client in SetUp and a place in the list that
// the first test loops over.
enum class Caller { Nobody, OtherPupil, PupilOfAnotherClass, OtherTeacher, OwnTeacher, Owner };

const char* nameOf(Caller c) {
    switch (c) {
        case Caller::Nobody:
            return "no session";
        case Caller::OtherPupil:
            return "another pupil of the class";
        case Caller::PupilOfAnotherClass:
            return "a pupil of another class";
        case Caller::OtherTeacher:
            return "another teacher";
        case Caller::OwnTeacher:
            return "the class's teacher";
        default:
            return "the pupil";
    }
}

// The refusal a caller gets, or 0 when the call is theirs to make.
int refusalFor(Allowed allowed, Caller caller) {
    // Comes before any look at the permission: without a session even an Anyone route answers 401.
    if (caller == Caller::Nobody) return 401;
    const bool pupil = caller == Caller::OtherPupil || caller == Caller::PupilOfAnotherClass ||
                       caller == Caller::Owner;
    // A caller in the wrong role gets 403, while the right role on somebody else's data gets 404.
    // For GET /api/classes/{code} a pupil therefore gets 403, another teacher 404 and the class's
    // own teacher 0.
    switch (allowed) {
        case Allowed::Anyone:
            return 0;
        case Allowed::Teacher:
            return pupil ? 403 : 0;
        case Allowed::OwnTeacher:
            return pupil ? 403 : caller == Caller::OtherTeacher ? 404 : 0;
        case Allowed::Pupil:
            return pupil ? 0 : 403;
        default:
            // Both roles may read hand-ins, so a stranger is refused for ownership and not for
            // role: another pupil of the same class gets 404 here, not 403.
            return caller == Caller::Owner || caller == Caller::OwnTeacher ? 0 : 404;
    }
}

// The conversion to std::string makes this compare the text; two const char pointers would be
// compared by address.
bool changes(const Route& r) { return std::string(r.method) != "GET"; }

// Each test gets its own database, server and six clients, so what one test does cannot reach the
// next. SetUp builds two classes under two teachers, signs in everyone but Nobody, and lets pupil
// A1 make the hand-in and the file that the other callers then try to reach.
class Roles : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        KAREL_NEED(database);
        const std::string passwordA = addTeacher(database, "Opettaja A");
        const std::string passwordB = addTeacher(database, "Opettaja B");
        std::vector<std::string> arguments = database.arguments();
        arguments.insert(arguments.end(), {"--lessons", std::string(KAREL_SOURCE_DIR) + "/examples",
                                           "--workers", "1"});
        process = std::make_unique<ServerProcess>(arguments);
        ASSERT_TRUE(process->started()) << process->output();
        // One client for each Caller value. All are created before the references below are taken,
        // since growing the vector later could leave those dangling. The client at index 0,
        // Nobody, never signs in and so keeps an empty cookie and token.
        for (int i = 0; i < 6; ++i) callers.emplace_back(process->port());
        Client& a = callers[static_cast<int>(Caller::OwnTeacher)];
        Client& b = callers[static_cast<int>(Caller::OtherTeacher)];
        ASSERT_EQ(a.teacherLogin("Opettaja A", passwordA).status, 200);
        ASSERT_EQ(b.teacherLogin("Opettaja B", passwordB).status, 200);
        const MadeClass classA = makeClass(a, "A", {"Aino K", "Eero L"});
        const MadeClass classB = makeClass(b, "B", {"Sanna M"});
        ASSERT_EQ(classA.ids.size(), 2u);
        ASSERT_EQ(classB.ids.size(), 1u);
        code = classA.code;
        pupil = classA.ids[0];
        // Class A needs the assignment before its pupil can hand in to it below. Class B gets the
        // same one, so its pupil differs from the owner in class and not in lacking an assignment.
        for (const auto& [teacher, made] : {std::pair{&a, classA}, std::pair{&b, classB}})
            ASSERT_EQ(
                teacher->post("/api/classes/" + made.code + "/assignments", {{"lesson", "01SEINA"}})
                    .status,
                201);
        // An ASSERT in here leaves only the lambda and SetUp goes on, but the fatal failure still
        // keeps googletest from running the test body.
        auto signIn = [&](Caller who, const MadeClass& made, std::size_t index) {
            Client& c = callers[static_cast<int>(who)];
            ASSERT_EQ(c.pupilLogin(made.code, made.ids[index], made.words[index]).status, 200);
        };
        signIn(Caller::Owner, classA, 0);
        signIn(Caller::OtherPupil, classA, 1);
        signIn(Caller::PupilOfAnotherClass, classB, 0);
        Client& owner = callers[static_cast<int>(Caller::Owner)];
        Reply h = owner.post(
            "/api/handins",
            {{"assignment", "01SEINA"},
             {"program_b64",
              base64(programBytes({"BEGINNING-OF-PROGRAM", "TURNOFF", "END-OF-PROGRAM"}))},
             {"file", "A.KGB"}});
        ASSERT_EQ(h.status, 201) << h.body;
        handIn = h.json["id"];
        // Base 0 stores a file that does not exist yet, which gives it version 1. Both tests read
        // that number at the end to see that no PUT or DELETE got through.
        ASSERT_EQ(owner.put("/api/files/P.KGB", {{"base", 0}, {"data_b64", base64("x")}}).status,
                  200);
    }

    std::string pathOf(const Route& r) const {
        std::string p = r.path;
        auto put = [&](const std::string& mark, const std::string& value) {
            // A path without the mark is left alone, so all three marks can be tried on every
            // route. Only the first occurrence is replaced.
            const std::size_t at = p.find(mark);
            if (at != std::string::npos) p.replace(at, mark.size(), value);
        };
        put("{code}", code);
        put("{pupil}", std::to_string(pupil));
        put("{handin}", std::to_string(handIn));
        return p;
    }

    // Declared before the server process and therefore destroyed after it, so the database
    // outlives the server that uses it.
    TestDatabase database{GetParam()};
    std::unique_ptr<ServerProcess> process;
    std::vector<Client> callers;
    std::string code;
    std::int64_t pupil = 0, handIn = 0;
};

TEST_P(Roles, EveryCallRefusesEveryoneItIsNotFor) {
    const Caller everyone[] = {
        Caller::Nobody,       Caller::OtherPupil, Caller::PupilOfAnotherClass,
        Caller::OtherTeacher, Caller::OwnTeacher, Caller::Owner};
    int tried = 0;
    for (const Route& r : Routes) {
        for (Caller who : everyone) {
            const int expected = refusalFor(r.allowed, who);
            if (expected == 0) continue;
            Client& c = callers[static_cast<int>(who)];
            // The empty object carries no fields, so the expected status has to come from who is
            // calling and not from what was sent.
            const std::string body = changes(r) ? "{}" : "";
            std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
            // Signed-in callers send their valid cookie and token, so a 403 here means the role
            // and not a missing token. Nobody has neither and must get 401 even on a change.
            if (!c.cookie.empty()) headers["Cookie"] = "karel_session=" + c.cookie;
            if (!c.csrf.empty()) headers["X-Karel-CSRF"] = c.csrf;
            const Reply reply = c.raw(r.method, pathOf(r), body, headers);
            EXPECT_EQ(reply.status, expected)
                << r.method << " " << r.path << " by " << nameOf(who) << ": " << reply.body;
            EXPECT_TRUE(reply.json.contains("error")) << r.method << " " << r.path;
            ++tried;
        }
    }
    // Guards against a table or a refusalFor that skips nearly everything and passes without
    // testing. The present rows give 117 refusals: 2 for Anyone, 20 for Teacher, 70 for
    // OwnTeacher, 21 for Pupil and 4 for OwnerOrTeacher.
    EXPECT_GT(tried, 100);
    // Nothing of the owner's was changed on the way.
    Client& owner = callers[static_cast<int>(Caller::Owner)];
    EXPECT_EQ(owner.get("/api/handins/" + std::to_string(handIn)).status, 200);
    EXPECT_EQ(owner.get("/api/files/P.KGB").json["version"], 1);
    // Two pupils still listed means that neither the class nor a pupil was deleted and that none
    // was added.
    EXPECT_EQ(callers[static_cast<int>(Caller::OwnTeacher)]
                  .get("/api/classes/" + code)
                  .json["pupils"]
                  .size(),
              2u);
}

// Tries each changing route three times with a valid session: no token, a wrong token, and the
// right token with a foreign Origin. The logout row comes early in the table, so if one of its
// tries took effect, the teacher's later calls would no longer have a session to be refused with
// 403.
TEST_P(Roles, EveryChangeWithoutItsTokenOrFromAnotherSiteIsRefused) {
    for (const Route& r : Routes) {
        if (!changes(r)) continue;
        // The one who may make it, so that only the missing token stands in the way.
        Caller who = r.allowed == Allowed::Pupil ? Caller::Owner : Caller::OwnTeacher;
        Client& c = callers[static_cast<int>(who)];
        const std::string cookie = "karel_session=" + c.cookie;
        const std::string path = pathOf(r);
        const Reply withoutToken =
            c.raw(r.method, path, "{}", {{"Cookie", cookie}, {"Content-Type", "application/json"}});
        EXPECT_EQ(withoutToken.status, 403) << r.method << " " << r.path;
        EXPECT_EQ(withoutToken.json.value("error", ""), "csrf") << r.method << " " << r.path;
        // The session's own token with one letter added, so a check that only compares the
        // beginning would be caught.
        const Reply wrongToken =
            c.raw(r.method, path, "{}", {{"Cookie", cookie}, {"X-Karel-CSRF", c.csrf + "x"}});
        EXPECT_EQ(wrongToken.status, 403) << r.method << " " << r.path;
        // Cookie and token are both right here, which leaves the Origin header as the reason for
        // the refusal.
        const Reply otherSite = c.raw(
            r.method, path, "{}",
            {{"Cookie", cookie}, {"X-Karel-CSRF", c.csrf}, {"Origin", "http://evil.example"}});
        EXPECT_EQ(otherSite.status, 403) << r.method << " " << r.path;
        EXPECT_EQ(otherSite.json.value("error", ""), "csrf") << r.method << " " << r.path;
    }
    // The sign-ins need no token but a JSON body from this site.
    Client c(process->port());
    // A form-encoded POST is something a page on another site can send without a CORS preflight,
    // so it must be refused for its content type alone. The second request has the right type and
    // fails on its Origin.
    for (const char* path : {"/api/teacher/login", "/api/pupil/login", "/api/teacher/setup"}) {
        EXPECT_EQ(
            c.raw("POST", path, "name=x", {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            403)
            << path;
        EXPECT_EQ(c.raw("POST", path, "{}",
                        {{"Content-Type", "application/json"}, {"Origin", "http://evil.example"}})
                      .status,
                  403)
            << path;
    }
    EXPECT_EQ(callers[static_cast<int>(Caller::Owner)].get("/api/files/P.KGB").json["version"], 1);
}

// Every test runs once for each engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, Roles, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return engineName(engine.param); });

}  // namespace
}  // namespace server_test
