#pragma once
// Everything the class server keeps, in one database (SQLite or PostgreSQL, the same schema
// and statements): teachers, classes, pupils, assignments, hand-ins, sessions, pupils' files and
// the teachers' change log. Every call is one transaction, committed before it returns; a
// database that cannot be used throws platform::SqlError (SqlFailure::Unavailable), and a change
// that failed leaves nothing of itself behind.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sql_database.h"

namespace server {

using Id = std::int64_t;

enum class Role : std::uint8_t { Teacher, Pupil };

struct Session {
    Role role = Role::Pupil;
    Id teacherId = 0;  // a teacher's own id, or the teacher of a pupil's class
    Id pupilId = 0;
    std::string name;
    std::string csrf;
    Id classId = 0;  // a pupil's
    std::string classCode, className;
};

struct NewSession {
    std::string token;  // only in the cookie: the database keeps its digest
    std::string csrf;
};

struct TeacherAccount {
    Id id = 0;
    std::string name;
    std::string passwordHash;
    bool oneTimePassword = true;
};

struct ClassInfo {
    Id id = 0;
    std::string code, name;
    Id teacherId = 0;
    std::int64_t version = 0;
};

struct ClassSummary {
    std::string code, name;
    std::int64_t pupils = 0, assignments = 0;
};

struct Pupil {
    Id id = 0;
    std::string name;
    Id classId = 0;
    std::string wordHash;
};

struct NamedHash {
    std::string name;
    std::string hash;
};

struct Assignment {
    Id id = 0;
    std::string name, title;
    std::string world, goal;  // the files' bytes
};

struct HandIn {
    Id id = 0;
    Id pupilId = 0;
    Id assignmentId = 0;
    std::string pupilName, assignmentName;
    std::string time;
    std::string file;
    std::string program;
    bool solved = false;
    std::string verdict, message;
    std::vector<std::string> differences;
    std::int64_t steps = 0;
    std::string status;
};

// One cell of the class's table: a pupil's tries at one assignment.
struct TableCell {
    Id pupilId = 0;
    Id assignmentId = 0;
    std::int64_t tries = 0;
    bool solved = false;
    Id last = 0;
    std::string time;
};

struct LogEntry {
    std::string time, what;
};

struct StoredFile {
    std::string name;
    std::int64_t version = 0;
    std::int64_t size = 0;
    std::string time, device;
    std::string data;
};

class Store {
  public:
    explicit Store(std::unique_ptr<platform::SqlDatabase> database);
    ~Store();

    // Brings the schema up to date (each step once, in order, even with several servers
    // starting at once on one database).
    void migrate();
    int schemaVersion();

    // Teachers.
    std::int64_t teacherCount();
    // Empty when the name is taken.
    std::optional<Id> addTeacher(const std::string& name, const std::string& passwordHash);
    std::optional<TeacherAccount> teacherNamed(const std::string& name);
    std::optional<TeacherAccount> teacher(Id id);
    void setTeacherPassword(Id teacher, const std::string& passwordHash, bool oneTime);

    // Sessions, by the digest of their token.
    NewSession openSession(Role role, Id person, std::int64_t expiresAt);
    std::optional<Session> session(const std::string& token, std::int64_t now);
    void closeSession(const std::string& token);

    // Classes, each with a code that is unique among all of them.
    std::vector<ClassSummary> classesOf(Id teacher);
    // Empty when the code is taken (the caller draws another).
    std::optional<ClassInfo> addClass(Id teacher, const std::string& code, const std::string& name,
                                      const std::vector<NamedHash>& pupils);
    std::optional<ClassInfo> classWithCode(const std::string& code);
    std::optional<ClassInfo> classWithId(Id id);
    void removeClass(const ClassInfo& c);

    // Pupils.
    std::vector<Pupil> pupilsOf(Id classId);
    std::optional<Pupil> pupil(Id id);
    // Empty when a name is in the class already.
    std::optional<std::vector<Pupil>> addPupils(const ClassInfo& c,
                                                const std::vector<NamedHash>& pupils);
    // New hashes (same order as ids); the pupils' sessions end.
    void setWords(const ClassInfo& c, const std::vector<Id>& pupils,
                  const std::vector<std::string>& hashes);
    void removePupil(const ClassInfo& c, const Pupil& p);

    // Assignments, in the order they were added.
    std::vector<Assignment> assignmentsOf(Id classId, bool withFiles);
    std::optional<Assignment> assignment(Id classId, const std::string& name);
    // False when the name is taken in the class.
    bool addAssignment(const ClassInfo& c, const Assignment& a);
    bool removeAssignment(const ClassInfo& c, const std::string& name);

    // Hand-ins.
    Id addHandIn(Id classId, HandIn& h);
    std::vector<HandIn> handInsOf(Id pupil, std::optional<Id> assignment);
    std::optional<HandIn> handIn(Id id);
    std::vector<TableCell> tableOf(Id classId);
    // The latest hand-in of each pupil at each assignment, with its program.
    std::vector<HandIn> latestPrograms(Id classId);

    // The teacher's change log, newest first.
    std::vector<LogEntry> logOf(Id teacher);
    void log(Id teacher, const std::string& what);

    // Pupils' own files. A write names the version it was based on; when that is no longer the
    // latest, nothing is written and the latest is returned instead.
    std::vector<StoredFile> filesOf(Id pupil);
    std::optional<StoredFile> file(Id pupil, const std::string& name);
    struct FileWrite {
        bool written = false;
        std::int64_t version = 0;  // the new one, or the latest when not written
    };
    FileWrite writeFile(Id pupil, const std::string& name, std::int64_t base,
                        const std::string& device, const std::string& data);
    FileWrite removeFile(Id pupil, const std::string& name, std::int64_t base);

  private:
    class Lease;
    // Runs work in one transaction on a connection of the pool.
    void transaction(bool writes, const std::function<void(platform::SqlConnection&)>& work);
    platform::SqlRows read(std::string_view sql, const platform::SqlParams& params = {});

    std::unique_ptr<platform::SqlDatabase> database;
    std::mutex poolMutex;
    std::vector<std::unique_ptr<platform::SqlConnection>> idle;
};

// Now as the API shows times: "2027-01-03T09:14:05Z".
std::string timeNow();
std::int64_t secondsNow();

}  // namespace server
