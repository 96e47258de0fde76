// The store on both engines: the schema made once, changes whole or not at all, everything of a
// pupil or a class removed with it, and two stores (two server processes) on one database
// seeing the same sessions.

#include "server/store.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/postgres_database.h"
#include "platform/secrets.h"
#include "platform/sqlite_database.h"
#include "server/server_process.h"

namespace server_test {
namespace {

using server::Store;

// Each call opens the same database anew, which is how a test gets a second store beside the
// fixture's.
std::unique_ptr<platform::SqlDatabase> databaseOf(const TestDatabase& d) {
    if (d.engine == Engine::Sqlite)
        return std::make_unique<platform::SqliteDatabase>(d.folder.at("karel.sqlite3"));
    return std::make_unique<platform::PostgresDatabase>(d.url);
}

// Gives each test a teacher with one class, two pupils and one assignment, in a database of its
// own. The tests run once per engine, and work through the ids and records that SetUp() leaves in
// the members.
class StoreTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        // The macro returns from SetUp() when the engine is missing, and gtest then leaves out the
        // test body, so no test meets an empty store pointer.
        KAREL_NEED(database);
        platform::initialiseSecrets();
        store = std::make_unique<Store>(databaseOf(database));
        store->migrate();
        teacher = *store->addTeacher("Opettaja", "hash");
        info = *store->addClass(teacher, "ABC234", "7B", {{"Aino K", "h1"}, {"Eero L", "h2"}});
        // The tests count on the order here: pupils[0] is Aino K and pupils[1] is Eero L.
        pupils = store->pupilsOf(info.id);
        // World and goal get different bytes, so a mix-up of the two would show when the world is
        // read back.
        server::Assignment a{0, "01SEINA", "Seinä", std::string(1674, '\1'),
                             std::string(1674, '\2')};
        ASSERT_TRUE(store->addAssignment(info, a));
        // Read back because the assignment above was built with id 0, and handIn() needs the
        // stored one.
        assignment = *store->assignment(info.id, "01SEINA");
    }

    server::Id handIn(server::Id pupil, bool solved) {
        server::HandIn h;
        h.pupilId = pupil;
        h.assignmentId = assignment.id;
        h.time = server::timeNow();
        h.file = "A.KGB";
        // Nine letters, a zero byte and 0xFF make 11. The length is given because the text would
        // otherwise end at the zero byte; both odd bytes have to survive storage.
        h.program = std::string("BEGINNING\0\xff", 11);
        h.solved = solved;
        h.verdict = solved ? "oikein" : "väärin";
        h.differences = {"ero 1", "ero 2"};
        return store->addHandIn(info.id, h);
    }

    // Declared before the store, so destroyed after it: the store lets go of the database before
    // that is removed.
    TestDatabase database{GetParam()};
    std::unique_ptr<Store> store;
    server::Id teacher = 0;
    server::ClassInfo info;
    std::vector<server::Pupil> pupils;
    server::Assignment assignment;
};

TEST_P(StoreTest, TheSchemaIsMadeOnceAndKeepsItsData) {
    EXPECT_EQ(store->schemaVersion(), 1);
    Store again(databaseOf(database));
    // Migrating a database that is already up to date, even twice, has to change neither the
    // version nor the rows.
    again.migrate();
    again.migrate();
    EXPECT_EQ(again.schemaVersion(), 1);
    EXPECT_EQ(again.pupilsOf(info.id).size(), 2u);
    EXPECT_EQ(again.assignment(info.id, "01SEINA")->world, std::string(1674, '\1'));
}

TEST_P(StoreTest, TwoStoresOnOneDatabaseShareSessionsAndSeeEachOthersWrites) {
    Store other(databaseOf(database));
    other.migrate();
    const server::NewSession s =
        store->openSession(server::Role::Pupil, pupils[0].id, server::secondsNow() + 60);
    // The token alone leads the other store to the pupil's name, class code and teacher.
    std::optional<server::Session> seen = other.session(s.token, server::secondsNow());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->role, server::Role::Pupil);
    EXPECT_EQ(seen->name, "Aino K");
    EXPECT_EQ(seen->classCode, "ABC234");
    EXPECT_EQ(seen->teacherId, teacher);
    EXPECT_EQ(seen->csrf, s.csrf);
    const server::Id id = handIn(pupils[0].id, true);
    EXPECT_EQ(other.handIn(id)->program, std::string("BEGINNING\0\xff", 11));
    // Closed through one store and then looked up through the other, so a store may not answer
    // from a session it remembers.
    other.closeSession(s.token);
    EXPECT_FALSE(store->session(s.token, server::secondsNow()));
    // A token is kept only as its digest; an expired one is no session.
    const server::NewSession old =
        store->openSession(server::Role::Teacher, teacher, server::secondsNow() - 1);
    EXPECT_FALSE(other.session(old.token, server::secondsNow()));
    // Asked at time 0, when the session has not yet expired, so only the altered token can be the
    // reason for refusal.
    EXPECT_FALSE(other.session(old.token + "x", 0));
}

TEST_P(StoreTest, AChangeThatFailsHalfWayLeavesNothingOfItself) {
    const std::int64_t version = store->classWithId(info.id)->version;
    // The second name is in the class already: the first is not added either.
    EXPECT_FALSE(store->addPupils(info, {{"Sanna M", "h"}, {"Eero L", "h"}}));
    EXPECT_EQ(store->pupilsOf(info.id).size(), 2u);
    EXPECT_EQ(store->classWithId(info.id)->version, version);
    // The name and the pupil are new, but the code ABC234 is taken, so no second class may appear.
    EXPECT_FALSE(store->addClass(teacher, "ABC234", "toinen", {{"X Y", "h"}}));
    EXPECT_EQ(store->classesOf(teacher).size(), 1u);
    EXPECT_FALSE(store->addAssignment(info, assignment));
    // A hand-in moves the version the teacher's view polls.
    handIn(pupils[0].id, false);
    EXPECT_GT(store->classWithId(info.id)->version, version);
}

TEST_P(StoreTest, RemovingAPupilOrAClassTakesAllOfItsData) {
    const server::Id first = handIn(pupils[0].id, false);
    const server::Id second = handIn(pupils[0].id, true);
    // The other pupil's hand-in is the control: it must outlive the first pupil and go only with
    // the class.
    const server::Id others = handIn(pupils[1].id, false);
    EXPECT_TRUE(store->writeFile(pupils[0].id, "P.KGB", 0, "kone", "x").written);
    const server::NewSession s =
        store->openSession(server::Role::Pupil, pupils[0].id, server::secondsNow() + 60);

    const std::vector<server::TableCell> cells = store->tableOf(info.id);
    // Three hand-ins make two cells, one for each pupil on the single assignment. The loop picks
    // out the first pupil's cell, as no order is assumed.
    ASSERT_EQ(cells.size(), 2u);
    for (const server::TableCell& c : cells) {
        if (c.pupilId != pupils[0].id) continue;
        EXPECT_EQ(c.tries, 2);
        EXPECT_TRUE(c.solved);
        // The cell points at the later hand-in, the id a teacher's table would open.
        EXPECT_EQ(c.last, second);
    }
    // One program for each pupil, though the first handed in twice.
    EXPECT_EQ(store->latestPrograms(info.id).size(), 2u);

    store->removePupil(info, pupils[0]);
    EXPECT_FALSE(store->handIn(first));
    EXPECT_FALSE(store->handIn(second));
    EXPECT_TRUE(store->handIn(others));
    EXPECT_TRUE(store->filesOf(pupils[0].id).empty());
    // The session had most of its 60 seconds left, so it ended because its pupil was removed.
    EXPECT_FALSE(store->session(s.token, server::secondsNow()));

    store->removeClass(info);
    EXPECT_FALSE(store->handIn(others));
    EXPECT_TRUE(store->pupilsOf(info.id).empty());
    EXPECT_FALSE(store->classWithCode("ABC234"));
    EXPECT_TRUE(store->classesOf(teacher).empty());
    // The log keeps what was done, in the teacher's words.
    const std::vector<server::LogEntry> log = store->logOf(teacher);
    // Stops the test before the indexing below if entries are missing. The newest entry comes
    // first: the class was removed after the pupil.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].what, "Luokka \"7B\" (ABC234) poistettu tietoineen");
    EXPECT_EQ(log[1].what, "Oppilas \"Aino K\" poistettu luokasta \"7B\" tietoineen");
}

// Follows one file through its versions. The number passed in is the version the writer last saw,
// 0 for no file; a mismatch changes nothing.
TEST_P(StoreTest, AFileIsWrittenOnlyOnTheVersionItWasBasedOn) {
    const server::Id p = pupils[0].id;
    EXPECT_EQ(store->writeFile(p, "P.KGB", 0, "a", "1").version, 1);
    const Store::FileWrite stale = store->writeFile(p, "P.KGB", 0, "b", "2");
    EXPECT_FALSE(stale.written);
    // A refused write reports the version now stored, 1, and the next write succeeds by building
    // on it.
    EXPECT_EQ(stale.version, 1);
    EXPECT_EQ(store->writeFile(p, "P.KGB", 1, "b", "2").version, 2);
    EXPECT_FALSE(store->removeFile(p, "P.KGB", 1).written);
    EXPECT_TRUE(store->removeFile(p, "P.KGB", 2).written);
    EXPECT_FALSE(store->file(p, "P.KGB"));
    // Numbering goes on after a removal, to 4 and not back to 1, so a writer still holding version
    // 1 or 2 cannot match the new file by chance.
    EXPECT_EQ(store->writeFile(p, "P.KGB", 0, "a", "3").version, 4);
    EXPECT_EQ(store->file(p, "P.KGB")->data, "3");
    EXPECT_TRUE(store->filesOf(pupils[1].id).empty());  // each pupil's files are their own
}

// Each run is named after its engine; gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return engineName(engine.param); });

// A database file that is not one: a clear error, not a crash, and the file left as it was.
TEST(SqliteFaults, AFileThatIsNoDatabaseIsAnErrorAndIsLeftAlone) {
    testing_support::TempDir folder;
    const std::string garbage(4096, 'x');
    folder.write("karel.sqlite3", garbage);
    // Built outside the try block: the error is expected from migrate(), and one thrown here would
    // fail the test.
    Store broken(std::make_unique<platform::SqliteDatabase>(folder.at("karel.sqlite3")));
    try {
        broken.migrate();
        FAIL() << "a file of x's was taken for a database";
    } catch (const platform::SqlError& e) {
        // The kind of failure is checked, since another SqlError would also land here.
        EXPECT_EQ(e.failure, platform::SqlFailure::Unavailable) << e.what();
    }
    EXPECT_EQ(folder.read("karel.sqlite3"), garbage);
}

}  // namespace
}  // namespace server_test
