// The API end to end against the real server on both engines: a teacher's lesson from the
// first sign-in to the exports, and a pupil's from the sign-in to the hand-ins and files.

#include <sys/wait.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <httplib.h>

#include "server/server_process.h"
#include "support/shell_command.h"

namespace server_test {
namespace {

using nlohmann::json;

// Nine moves take Karel from the 1st column to the 10th, where the goal of 01SEINA wants it.
// TwoSteps stops in the 3rd, so the pair gives one right and one wrong answer to the same task.
const std::vector<std::string> Solution = {
    "BEGINNING-OF-PROGRAM", "  MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE;", "  TURNOFF",
    "END-OF-PROGRAM"};
// Compiles and runs to its TURNOFF, so it is refused for where Karel ends and not for an error. It
// counts as 3 steps: two moves and the TURNOFF.
const std::vector<std::string> TwoSteps = {"BEGINNING-OF-PROGRAM", "  MOVE; MOVE; TURNOFF",
                                           "END-OF-PROGRAM"};

// Gives each test its own database, site directory and running server, so classes, files and
// failed sign-ins of one test don't reach another. The parameter picks the database engine, and
// the tests talk to the server over HTTP alone.
class Api : public ::testing::TestWithParam<Engine> {
  protected:
    // The order matters: the site's pages and the teacher have to be there before the server
    // starts on them. The ASSERT at the end stops a test whose server did not come up, and prints
    // what the server said.
    void SetUp() override {
        KAREL_NEED(database);
        site.write("index.html", "<!doctype html><title>Karel</title>");
        site.makeDirectory("opettaja");
        site.write("opettaja/index.html", "<!doctype html><title>Opettaja</title>");
        // The account gets a generated password, kept for the tests to sign in with. Until the
        // teacher changes it, the session reports must_change_password as true.
        password = addTeacher(database, "Opettaja");
        std::vector<std::string> arguments = database.arguments();
        // The lessons come from the examples directory of the source tree, the same files the
        // tests read back with lessonFile to compare.
        arguments.insert(arguments.end(),
                         {"--site", site.path(), "--lessons",
                          std::string(KAREL_SOURCE_DIR) + "/examples", "--workers", "2"});
        process = std::make_unique<ServerProcess>(arguments);
        ASSERT_TRUE(process->started()) << process->output();
    }

    // Each call gives a new client with no session, so one test can play a teacher, several pupils
    // and a stranger at once. It needs the running process for its port.
    Client client() { return Client(process->port()); }
    // Checks with EXPECT and not ASSERT, since an ASSERT returns without a value and so compiles
    // only in functions returning void. After a failed sign-in the caller still gets a client, and
    // its next requests fail in turn.
    Client teacher() {
        Client c = client();
        EXPECT_EQ(c.teacherLogin("Opettaja", password).status, 200);
        return c;
    }
    // Hands in a program as the signed-in pupil and returns the parsed answer, which holds the
    // verdict, or the error when another status is expected. The file name is the same for each
    // hand-in, and it turns up at the head of the status line that the lesson test looks at. A
    // program that is wrong or does not compile still answers 201, as the hand-in itself was
    // accepted.
    json handIn(Client& pupil, const std::string& assignment, const std::vector<std::string>& lines,
                int status = 201) {
        Reply r = pupil.post("/api/handins", {{"assignment", assignment},
                                              {"program_b64", base64(programBytes(lines))},
                                              {"file", "SEINA.KGB"}});
        EXPECT_EQ(r.status, status) << r.body;
        return r.json;
    }

    // Members are destroyed in the reverse of this order, so the server process goes first, and
    // the site directory and the database it uses go after it. Keep process last.
    TestDatabase database{GetParam()};
    testing_support::TempDir site;
    std::string password;
    std::unique_ptr<ServerProcess> process;
};

TEST_P(Api, TeacherSignsInWithTheOneTimePasswordAndChangesIt) {
    Client c = client();
    Reply wrong = c.teacherLogin("Opettaja", "arvattu");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json["error"], "bad_login");
    EXPECT_EQ(wrong.json["message"], "Väärä nimi tai salasana.");

    Reply in = c.teacherLogin("Opettaja", password);
    ASSERT_EQ(in.status, 200) << in.body;
    EXPECT_EQ(in.json["role"], "teacher");
    EXPECT_EQ(in.json["must_change_password"], true);
    // The flags are looked for one by one, as their order in the header is free. HttpOnly keeps
    // the cookie from the page's scripts, and SameSite=Strict keeps it off requests that other
    // sites start.
    const std::string cookie = in.header("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_NE(cookie.find("Path=/"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // no TLS here

    // A wrong old password gives 403 and a new one of five letters gives 400. Neither attempt may
    // change anything, as the third request still relies on the first password being the old one.
    EXPECT_EQ(c.post("/api/teacher/password", {{"old", "väärä"}, {"new", "uusi salasana"}}).status,
              403);
    EXPECT_EQ(c.post("/api/teacher/password", {{"old", password}, {"new", "lyhyt"}}).status, 400);
    EXPECT_EQ(c.post("/api/teacher/password", {{"old", password}, {"new", "uusi salasana"}}).status,
              200);
    // The session that made the change goes on, now without the demand for a new password.
    EXPECT_EQ(c.get("/api/session").json["must_change_password"], false);

    EXPECT_EQ(c.post("/api/logout").status, 200);
    EXPECT_EQ(c.get("/api/session").status, 401);
    // A new client, so that the answers depend on the passwords alone and not on the session just
    // ended.
    Client again = client();
    EXPECT_EQ(again.teacherLogin("Opettaja", password).status, 401);
    EXPECT_EQ(again.teacherLogin("Opettaja", "uusi salasana").status, 200);
}

TEST_P(Api, ALessonFromTheClassToTheExports) {
    Client t = teacher();
    // Names are tidied; one twice or one without a letter is refused whole.
    EXPECT_EQ(t.post("/api/classes", {{"name", "7B"}, {"pupils", {"Aino K", "Aino K"}}}).status,
              400);
    EXPECT_EQ(t.post("/api/classes", {{"name", "7B"}, {"pupils", {"42"}}}).status, 400);
    // Spaces at the ends are dropped and a run inside becomes one, so "  Aino   K " is stored as
    // "Aino K" and " 7B " as "7B". The ids and words come back in the order of the names given:
    // index 0 is Aino, 1 Eero and 2 Sanna in all that follows.
    MadeClass c = makeClass(t, " 7B ", {"  Aino   K ", "Eero L", "Sanna M"});
    ASSERT_EQ(c.ids.size(), 3u);
    EXPECT_EQ(c.code.size(), 6u);
    // regex_match has to cover the whole word, so a word has exactly two lower-case parts and two
    // digits, with hyphens between.
    for (const std::string& w : c.words)
        EXPECT_TRUE(std::regex_match(w, std::regex("[a-z]+-[a-z]+-[0-9]{2}"))) << w;

    // Asked by a client that has not signed in, since a pupil picks a name from this list before
    // giving the word. The whole answer is compared, so any further field, such as a word, would
    // fail here.
    Reply names = client().get("/api/classes/" + c.code + "/names");
    EXPECT_EQ(names.json, json::parse(R"({"class_name":"7B","pupils":[{"id":)" +
                                      std::to_string(c.ids[0]) + R"(,"name":"Aino K"},{"id":)" +
                                      std::to_string(c.ids[1]) + R"(,"name":"Eero L"},{"id":)" +
                                      std::to_string(c.ids[2]) + R"(,"name":"Sanna M"}]})"));
    EXPECT_EQ(client().get("/api/classes/XXXXXX/names").status, 404);

    Reply lessons = t.get("/api/lessons");
    ASSERT_EQ(lessons.status, 200);
    ASSERT_GE(lessons.json.size(), 12u);
    EXPECT_EQ(lessons.json[0]["name"], "01SEINA");
    EXPECT_NE(lessons.json[0]["title"].get<std::string>().find("Karel seisoo"), std::string::npos);
    // A title is the task's first sentences whole, or shows where it was cut.
    for (const json& lesson : lessons.json) {
        // The last byte is enough to find the closing mark, as those marks are single bytes in
        // UTF-8. The ellipsis takes three bytes, hence the substr of 3, and the size has to be
        // above 3 so that a title of nothing but an ellipsis does not pass.
        const std::string title = lesson["title"];
        const bool whole = std::string(".!?:)").find(title.back()) != std::string::npos;
        const bool cut = title.size() > 3 && title.substr(title.size() - 3) == "…";
        EXPECT_TRUE(whole || cut) << lesson["name"] << ": " << title;
    }

    const std::string path = "/api/classes/" + c.code + "/assignments";
    // A lesson's name is matched without regard to case: "01seina" is found to be the one already
    // given and answers 409, where an unknown name answers 404.
    EXPECT_EQ(t.post(path, {{"lesson", "01SEINA"}}).status, 201);
    EXPECT_EQ(t.post(path, {{"lesson", "01seina"}}).status, 409);
    EXPECT_EQ(t.post(path, {{"lesson", "EIOLE"}}).status, 404);
    // A teacher's own world: a damaged one is refused with the reason.
    Reply damaged = t.post(path, {{"name", "OMA1"},
                                  {"world_b64", base64("ei maailma")},
                                  {"goal_b64", base64(lessonFile("01SEINA.TAVOITE"))}});
    // The text "ei maailma" is 10 bytes long, and the message has to name that length, so the
    // teacher can see what was wrong with the file.
    EXPECT_EQ(damaged.status, 400);
    EXPECT_NE(damaged.json["message"].get<std::string>().find("10 tavua"), std::string::npos)
        << damaged.body;
    // An asterisk is not in the base64 alphabet, so this fails in the decoding, before there is a
    // world to look at.
    EXPECT_EQ(t.post(path, {{"name", "OMA1"}, {"world_b64", "***"}, {"goal_b64", "***"}}).status,
              400);
    EXPECT_EQ(t.post(path, {{"name", "liian pitka"}, {"world_b64", ""}, {"goal_b64", ""}}).status,
              400);
    // The name goes in as "oma1" and is stored in capitals. That it is still free shows the
    // refused posts with the same name left nothing behind.
    Reply own = t.post(path, {{"name", "oma1"},
                              {"world_b64", base64(lessonFile("02OIKEA.KAR"))},
                              {"goal_b64", base64(lessonFile("02OIKEA.TAVOITE"))}});
    EXPECT_EQ(own.status, 201) << own.body;
    EXPECT_EQ(own.json["name"], "OMA1");

    // Pupils sign in and hand in: one solves, one does not, one never starts.
    Client aino = client(), eero = client();
    EXPECT_EQ(aino.pupilLogin(c.code, c.ids[0], "väärä").json["message"], "Väärä sana.");
    // The word belongs to one pupil, so Aino's word with Eero's id is refused. Each of the two has
    // one failed try by now, well below the number at which sign-ins begin to be delayed.
    EXPECT_EQ(aino.pupilLogin(c.code, c.ids[1], c.words[0]).status, 401);  // another's word
    Reply in = aino.pupilLogin(c.code, c.ids[0], c.words[0]);
    ASSERT_EQ(in.status, 200);
    EXPECT_EQ(in.json["class_name"], "7B");
    EXPECT_EQ(in.json["name"], "Aino K");
    ASSERT_EQ(eero.pupilLogin(c.code, c.ids[1], c.words[1]).status, 200);

    // The assignments come with their world and goal files whole, so the pupil's side can run a
    // task without another request. The index used here, 0 for 01SEINA and 1 for OMA1, is also the
    // column in the teacher's table.
    Reply tasks = aino.get("/api/assignments");
    ASSERT_EQ(tasks.json.size(), 2u);
    EXPECT_EQ(tasks.json[0]["name"], "01SEINA");
    EXPECT_EQ(tasks.json[0]["world_b64"], base64(lessonFile("01SEINA.KAR")));
    EXPECT_EQ(tasks.json[0]["goal_b64"], base64(lessonFile("01SEINA.TAVOITE")));
    EXPECT_EQ(tasks.json[0]["state"], "none");

    // Two moves from the 1st column end in the 3rd, and the goal is the 10th, which is just what
    // the one difference says. A solved task gives an empty list instead.
    const json wrong = handIn(aino, "01SEINA", TwoSteps);
    EXPECT_EQ(wrong["solved"], false);
    EXPECT_EQ(wrong["verdict"], "väärin");
    EXPECT_EQ(wrong["message"], "Tehtävää ei ole vielä ratkaistu:");
    EXPECT_EQ(wrong["differences"],
              json({"Karel: 1. rivi alhaalta, 3. sarake vasemmalta, pitäisi olla 10. sarake"}));
    EXPECT_EQ(wrong["steps"], 3);
    const json right = handIn(aino, "01SEINA", Solution);
    EXPECT_EQ(right["solved"], true);
    EXPECT_EQ(right["verdict"], "oikein");
    EXPECT_EQ(right["message"], "Tehtävä ratkaistu!");
    EXPECT_EQ(right["differences"], json::array());
    EXPECT_NE(right["status"].get<std::string>().find("SEINA.KGB: "), std::string::npos);
    // The last 9 bytes are the bar, a space, the six letters of "oikein" and the line end.
    // Comparing the tail leaves the middle of the status line free to change.
    const std::string status = right["status"];
    EXPECT_EQ(status.substr(status.size() - 9), "| oikein\n") << status;
    // A program that breaks off does not compile, yet it is accepted and counted as a try. The
    // message has to point to a line of the program.
    const json compileError = handIn(eero, "01SEINA", {"BEGINNING-OF-PROGRAM", "MOVE"});
    EXPECT_EQ(compileError["verdict"], "väärin");
    EXPECT_NE(compileError["message"].get<std::string>().find("rivillä"), std::string::npos);
    // Four left turns bring Karel back to the same direction, so the front stays clear and the
    // loop does not end by itself. The answer comes because the run is stopped at a step limit,
    // and this too counts as a try.
    handIn(eero, "01SEINA",
           {"BEGINNING-OF-PROGRAM", "  WHILE FRONT-IS-CLEAR DO", "  BEGIN",
            "    TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT", "  END;", "  TURNOFF", "END-OF-PROGRAM"});
    handIn(eero, "EIOLE", Solution, 404);
    // 65 KiB of spaces is over the limit for a program. Neither this nor the hand-in to an unknown
    // assignment counts as a try, as the table below still shows two for Eero.
    EXPECT_EQ(eero.post("/api/handins", {{"assignment", "01SEINA"},
                                         {"program_b64", base64(std::string(65 * 1024, ' '))}})
                  .status,
              413);

    tasks = aino.get("/api/assignments");
    EXPECT_EQ(tasks.json[0]["state"], "solved");
    EXPECT_EQ(tasks.json[0]["tries"], 2);
    // The list leaves the programs out to stay small. The program's bytes come when one hand-in is
    // asked for by its id, and they must be the very bytes handed in.
    Reply tries = aino.get("/api/handins?assignment=01SEINA");
    ASSERT_EQ(tries.json.size(), 2u);
    EXPECT_EQ(tries.json[0]["id"], right["id"]);  // newest first
    EXPECT_FALSE(tries.json[0].contains("program_b64"));
    Reply whole = aino.get("/api/handins/" + std::to_string(right["id"].get<int>()));
    EXPECT_EQ(whole.json["program_b64"], base64(programBytes(Solution)));
    EXPECT_EQ(whole.json["pupil"]["name"], "Aino K");

    // The teacher's table, polled by its version.
    Reply table = t.get("/api/classes/" + c.code + "/table");
    ASSERT_EQ(table.status, 200);
    ASSERT_EQ(table.json["cells"].size(), 3u);
    EXPECT_EQ(table.json["assignments"][0]["name"], "01SEINA");
    EXPECT_EQ(table.json["cells"][0][0]["state"], "solved");
    EXPECT_EQ(table.json["cells"][0][0]["tries"], 2);
    EXPECT_EQ(table.json["cells"][0][0]["last"], right["id"]);
    EXPECT_EQ(table.json["cells"][1][0]["state"], "tried");
    EXPECT_EQ(table.json["cells"][1][0]["tries"], 2);
    EXPECT_EQ(table.json["cells"][2][0]["state"], "none");
    EXPECT_TRUE(table.json["cells"][2][0]["last"].is_null());
    EXPECT_EQ(table.json["cells"][0][1]["state"], "none");
    // The client sends back the version it has. With nothing new the answer is 304, so polling
    // costs little. Aino's hand-in to OMA1 must then change the version and bring the whole table
    // again.
    const std::string version = table.json["version"];
    EXPECT_EQ(t.get("/api/classes/" + c.code + "/table?since=" + version).status, 304);
    handIn(aino, "OMA1", TwoSteps);
    Reply changed = t.get("/api/classes/" + c.code + "/table?since=" + version);
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.json["version"], version);
    EXPECT_EQ(changed.json["cells"][0][1]["state"], "tried");

    Reply eeros = t.get("/api/pupils/" + std::to_string(c.ids[1]) + "/handins?assignment=01SEINA");
    EXPECT_EQ(eeros.json.size(), 2u);

    Reply csv = t.get("/api/classes/" + c.code + "/export.csv");
    EXPECT_EQ(csv.header("Content-Type"), "text/csv; charset=utf-8");
    // A solved task is the plain verdict, an unsolved one has its number of tries in brackets, and
    // one not started is empty. So Eero's row ends with a comma, for OMA1, and Sanna's with two.
    EXPECT_EQ(csv.body,
              "pupil,01SEINA,OMA1\nAino K,oikein,väärin (1)\nEero L,väärin (2),\nSanna M,,\n");
    Reply excel = t.get("/api/classes/" + c.code + "/export.csv?format=excel");
    // The same table for Excel: a UTF-8 byte order mark, semicolons between the fields and CRLF
    // line ends. The escape \xBF ends where it should because the "p" after it is not a
    // hexadecimal digit; a word beginning with a to f would be read as part of it.
    EXPECT_EQ(excel.body,
              "\xEF\xBB\xBFpupil;01SEINA;OMA1\r\nAino K;oikein;väärin (1)\r\nEero L;väärin "
              "(2);\r\nSanna M;;\r\n");

    // The zip, unpacked, is graded by karel-check: Aino's latest program is right, Eero's not.
    Reply zipped = t.get("/api/classes/" + c.code + "/programs.zip");
    ASSERT_EQ(zipped.status, 200);
    testing_support::TempDir out;
    // The 0 tells libzip not to free the buffer, which belongs to zipped.body, so the body has to
    // live until zip_close. Once the archive is open it owns the source, and closing the archive
    // frees both.
    zip_source_t* source =
        zip_source_buffer_create(zipped.body.data(), zipped.body.size(), 0, nullptr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        entries.push_back(name);
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        // Each entry is named as directory/file, and the directory has to be there before the file
        // is written. Several entries share one, so it is asked for again each time.
        out.makeDirectory(name.substr(0, name.find('/')));
        out.write(name, bytes);
    }
    zip_close(archive);
    // The worlds and goals come first, assignment by assignment, then the programs. Aino handed in
    // twice to 01SEINA but has one program there, and Sanna has none, so it is four task files and
    // three programs.
    EXPECT_EQ(entries,
              (std::vector<std::string>{"01SEINA/01SEINA.KAR", "01SEINA/01SEINA.TAVOITE",
                                        "OMA1/OMA1.KAR", "OMA1/OMA1.TAVOITE", "01SEINA/Aino K.KGB",
                                        "01SEINA/Eero L.KGB", "OMA1/Aino K.KGB"}));
    // The star is left outside the quoting for the shell to expand, which it does after the cd.
    // The names it finds keep their spaces, as in "Aino K.KGB", because results of a file name
    // pattern are not split into words.
    const testing_support::ShellOutcome graded =
        testing_support::shell("cd " + testing_support::shellWord(out.path()) + " && " +
                               testing_support::shellWord(KAREL_CHECK_BINARY) +
                               " --expect-goal 01SEINA/01SEINA.KAR 01SEINA/*.KGB");
    EXPECT_EQ(graded.status, 1) << graded.out;  // one program is wrong
    EXPECT_NE(graded.out.find("01SEINA/Aino K.KGB: TurnOff"), std::string::npos) << graded.out;
    EXPECT_NE(graded.out.find("| oikein"), std::string::npos) << graded.out;
    EXPECT_NE(graded.out.find("01SEINA/Eero L.KGB: askelraja ylittyi"), std::string::npos)
        << graded.out;

    // The log has the changes and none of the words.
    Reply log = t.get("/api/log");
    ASSERT_EQ(log.status, 200);
    EXPECT_GE(log.json.size(), 3u);
    std::string logged;
    for (const json& entry : log.json) logged += entry["what"].get<std::string>() + "\n";
    EXPECT_NE(logged.find("Luokka \"7B\" (" + c.code + ") luotu, oppilaita 3"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("OMA1"), std::string::npos);
    for (const std::string& w : c.words) EXPECT_EQ(logged.find(w), std::string::npos);
    // The server's own output must not have the word either, since that often ends up in a log
    // file.
    EXPECT_EQ(process->output().find(c.words[0]), std::string::npos);
}

TEST_P(Api, AResetWordEndsThePupilsSessionsAndRemovalTakesAllTheirData) {
    Client t = teacher();
    MadeClass c = makeClass(t, "8A", {"Aino K", "Eero L"});
    ASSERT_EQ(t.post("/api/classes/" + c.code + "/assignments", {{"lesson", "01SEINA"}}).status,
              201);
    Client aino = client();
    ASSERT_EQ(aino.pupilLogin(c.code, c.ids[0], c.words[0]).status, 200);
    // The id is kept to show further down that removing the pupil takes the hand-in with it.
    const json h = handIn(aino, "01SEINA", Solution);
    ASSERT_EQ(aino.put("/api/files/P.KGB",
                       {{"base", 0}, {"device", "tabletti"}, {"data_b64", base64("X")}})
                  .status,
              200);

    // Everything kept on one pupil in a single file: name, hand-ins with their programs, and
    // files. The word to sign in with is left out.
    Reply data = t.get("/api/pupils/" + std::to_string(c.ids[0]) + "/data");
    ASSERT_EQ(data.status, 200);
    EXPECT_NE(data.header("Content-Disposition").find("attachment"), std::string::npos);
    EXPECT_EQ(data.json["pupil"]["name"], "Aino K");
    ASSERT_EQ(data.json["handins"].size(), 1u);
    EXPECT_EQ(data.json["handins"][0]["program_b64"], base64(programBytes(Solution)));
    EXPECT_EQ(data.json["files"][0]["name"], "P.KGB");
    EXPECT_EQ(data.body.find(c.words[0]), std::string::npos);

    // A new word must also end the sessions opened with the old one, otherwise someone signed in
    // with a word that leaked would stay in. Aino's open client is therefore refused on its next
    // request.
    Reply reset = t.post("/api/pupils/" + std::to_string(c.ids[0]) + "/word");
    ASSERT_EQ(reset.status, 200);
    EXPECT_NE(reset.json["word"], c.words[0]);
    EXPECT_EQ(aino.get("/api/assignments").status, 401);
    Client again = client();
    EXPECT_EQ(again.pupilLogin(c.code, c.ids[0], c.words[0]).status, 401);
    EXPECT_EQ(again.pupilLogin(c.code, c.ids[0], reset.json["word"]).status, 200);

    // New words for the whole class do the same for each pupil: the session opened a moment ago
    // with the reset word ends too.
    Reply all = t.post("/api/classes/" + c.code + "/words");
    ASSERT_EQ(all.json["pupils"].size(), 2u);
    EXPECT_EQ(again.get("/api/assignments").status, 401);

    // After this the hand-in and the data are gone even for the teacher, and the class has one
    // pupil left. The name is free again, so adding "Aino K" once works, and adding it a second
    // time gives 409.
    EXPECT_EQ(t.del("/api/pupils/" + std::to_string(c.ids[0])).status, 200);
    EXPECT_EQ(t.get("/api/handins/" + std::to_string(h["id"].get<int>())).status, 404);
    EXPECT_EQ(t.get("/api/pupils/" + std::to_string(c.ids[0]) + "/data").status, 404);
    EXPECT_EQ(t.get("/api/classes/" + c.code).json["pupils"].size(), 1u);
    Reply added = t.post("/api/classes/" + c.code + "/pupils", {{"names", {"Aino K"}}});
    EXPECT_EQ(added.status, 201);
    EXPECT_EQ(t.post("/api/classes/" + c.code + "/pupils", {{"names", {"Aino K"}}}).status, 409);
    EXPECT_EQ(t.del("/api/classes/" + c.code + "/assignments/01SEINA").status, 200);
    EXPECT_EQ(t.del("/api/classes/" + c.code + "/assignments/01SEINA").status, 404);
    EXPECT_EQ(t.del("/api/classes/" + c.code).status, 200);
    EXPECT_EQ(t.get("/api/classes").json, json::array());
    EXPECT_EQ(client().get("/api/classes/" + c.code + "/names").status, 404);
}

TEST_P(Api, FilesKeepBothVersionsWhenTwoDevicesChangeOne) {
    Client t = teacher();
    MadeClass c = makeClass(t, "9C", {"Aino K"});
    Client tablet = client(), desktop = client();
    ASSERT_EQ(tablet.pupilLogin(c.code, c.ids[0], c.words[0]).status, 200);
    ASSERT_EQ(desktop.pupilLogin(c.code, c.ids[0], c.words[0]).status, 200);
    // The base is the version the device last saw, 0 for a file new to it. If it matches the
    // stored one, the save goes through and the version grows by one. If not, the stored file
    // stays as it is and the new text goes into a copy.
    auto save = [](Client& who, const std::string& device, int base, const std::string& text) {
        return who.put("/api/files/P.KGB",
                       {{"base", base}, {"device", device}, {"data_b64", base64(text)}});
    };
    EXPECT_EQ(save(tablet, "tabletti", 0, "yksi").json["version"], 1);
    EXPECT_EQ(save(tablet, "tabletti", 1, "kaksi").json["version"], 2);
    // The desktop still believes in version 1 while the tablet has made version 2, so its text
    // goes into a copy named after the device. P.KGB stays at version 2 with the tablet's text.
    Reply conflict = save(desktop, "kone", 1, "toinen");
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.json["copy"], "P (kopio laitteelta kone).KGB");
    EXPECT_EQ(conflict.json["version"], 2);
    // The plain copy name is taken by now, so the next copy gets a number and the earlier one is
    // not overwritten.
    EXPECT_EQ(save(desktop, "kone", 1, "kolmas").json["copy"], "P (kopio 2 laitteelta kone).KGB");
    Reply list = desktop.get("/api/files");
    ASSERT_EQ(list.json.size(), 3u);
    // The names are in byte order: a space comes before a full stop, which puts both copies before
    // P.KGB, and "2" comes before the "l" of "laitteelta". The size 5 is that of "kaksi".
    EXPECT_EQ(list.json[0]["name"], "P (kopio 2 laitteelta kone).KGB");
    EXPECT_EQ(list.json[2]["name"], "P.KGB");
    EXPECT_EQ(list.json[2]["size"], 5);
    EXPECT_EQ(list.json[2]["device"], "tabletti");
    Reply one = desktop.get("/api/files/P.KGB");
    EXPECT_EQ(one.json["data_b64"], base64("kaksi"));
    EXPECT_EQ(one.json["version"], 2);
    // Removal needs the current version as well, so a device that has not seen the latest text
    // can't delete it.
    EXPECT_EQ(desktop.del("/api/files/P.KGB?base=1").status, 409);
    EXPECT_EQ(desktop.del("/api/files/P.KGB?base=2").status, 200);
    EXPECT_EQ(desktop.get("/api/files/P.KGB").status, 404);
    // Written anew after its removal, from the version the removal left.
    EXPECT_EQ(save(tablet, "tabletti", 0, "uusi").json["version"], 4);
    EXPECT_EQ(tablet.put("/api/files/..", {{"base", 0}, {"data_b64", ""}}).status, 400);

    // The teacher sees the files as last synchronised, with their times and bytes.
    const std::string files = "/api/pupils/" + std::to_string(c.ids[0]) + "/files";
    Reply seen = t.get(files);
    ASSERT_EQ(seen.status, 200) << seen.body;
    // Both conflict copies and the rewritten P.KGB. The copies outlived the removal of the file
    // they came from.
    ASSERT_EQ(seen.json.size(), 3u);
    EXPECT_EQ(seen.json[2]["name"], "P.KGB");
    EXPECT_EQ(seen.json[2]["version"], 4);
    EXPECT_EQ(seen.json[2]["device"], "tabletti");
    EXPECT_FALSE(seen.json[2]["time"].get<std::string>().empty());
    EXPECT_EQ(t.get(files + "/P.KGB").json["data_b64"], base64("uusi"));
    EXPECT_EQ(t.get(files + "/Q.KGB").status, 404);
}

TEST_P(Api, APupilsFilesHaveADocumentedLimitOfSizeAndNumber) {
    Client t = teacher();
    MadeClass c = makeClass(t, "9D", {"Aino K"});
    Client aino = client();
    ASSERT_EQ(aino.pupilLogin(c.code, c.ids[0], c.words[0]).status, 200);
    // The limit is on the decoded bytes: 262144 pass and one more does not. As base64 the largest
    // file is 349528 characters, so measuring the text sent would refuse it.
    EXPECT_EQ(aino.put("/api/files/BIG.KGB",
                       {{"base", 0}, {"data_b64", base64(std::string(256 * 1024 + 1, 'x'))}})
                  .status,
              413);
    EXPECT_EQ(aino.put("/api/files/MAX.KGB",
                       {{"base", 0}, {"data_b64", base64(std::string(256 * 1024, 'x'))}})
                  .status,
              200);
    // MAX.KGB is the first file and F1 to F499 the rest, which makes 500. The refused BIG.KGB must
    // not count, or the last of these would fail.
    for (int i = 1; i < 500; ++i)
        ASSERT_EQ(aino.put("/api/files/F" + std::to_string(i) + ".KGB",
                           {{"base", 0}, {"data_b64", base64("x")}})
                      .status,
                  200)
            << i;
    Reply full = aino.put("/api/files/ONEMORE.KGB", {{"base", 0}, {"data_b64", base64("x")}});
    EXPECT_EQ(full.status, 413);
    EXPECT_EQ(full.json["error"], "too_many_files");
    EXPECT_NE(full.json["message"].get<std::string>().find("500"), std::string::npos);
    // A file it has already is still saved; one removed makes room.
    EXPECT_EQ(aino.put("/api/files/F1.KGB", {{"base", 1}, {"data_b64", base64("y")}}).status, 200);
    EXPECT_EQ(aino.del("/api/files/F2.KGB?base=1").status, 200);
    EXPECT_EQ(aino.put("/api/files/ONEMORE.KGB", {{"base", 0}, {"data_b64", base64("x")}}).status,
              200);
}

TEST_P(Api, TheSiteAndEveryAnswerCarryTheSecurityHeaders) {
    // The policy lets the pages load from their own origin alone. 'wasm-unsafe-eval' allows
    // compiling WebAssembly without opening eval to scripts.
    const std::string csp =
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src "
        "'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors "
        "'none'";
    Client c = client();
    // The paths cover two pages, an answer without a session, an unknown API path and an unknown
    // page, so error answers are held to the same headers as good ones.
    for (const char* path : {"/", "/opettaja/", "/api/session", "/api/ei-ole", "/ei-ole.html"}) {
        Reply r = c.get(path);
        EXPECT_EQ(r.header("Content-Security-Policy"), csp) << path;
        EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(r.header("Referrer-Policy"), "no-referrer") << path;
    }
    EXPECT_EQ(c.get("/").body, "<!doctype html><title>Karel</title>");
    EXPECT_EQ(c.get("/opettaja/").body, "<!doctype html><title>Opettaja</title>");
    Reply unknown = c.get("/api/ei-ole");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json["error"], "not_found");
    EXPECT_EQ(unknown.header("Content-Type"), "application/json; charset=utf-8");
    // A body over the cap is refused before it is read whole.
    EXPECT_EQ(c.raw("POST", "/api/pupil/login", std::string(2 << 20, 'x'),
                    {{"Content-Type", "application/json"}})
                  .status,
              413);
}

TEST_P(Api, BehindAProxyThatEndsTlsTheHttpsOriginIsOursAndTheCookieSecure) {
    Client c = client();
    const std::string body = json({{"name", "Opettaja"}, {"password", password}}).dump();
    // The port is part of an origin, so it has to be in the Origin header for the server to take
    // it as its own.
    const std::string host = "127.0.0.1:" + std::to_string(process->port());
    // The test itself speaks plain HTTP, as a proxy would to the server. X-Forwarded-Proto says
    // the browser's side was https, which makes the https origin match and the cookie Secure.
    // Without that header the first test sees a cookie without the flag.
    Reply in = c.raw("POST", "/api/teacher/login", body,
                     {{"Origin", "https://" + host}, {"X-Forwarded-Proto", "https"}});
    ASSERT_EQ(in.status, 200) << in.body;
    EXPECT_NE(in.header("Set-Cookie").find("; Secure"), std::string::npos);
    // The name and password are right here, so it is the foreign origin alone that gives the 403.
    EXPECT_EQ(
        c.raw("POST", "/api/teacher/login", body, {{"Origin", "https://elsewhere.example"}}).status,
        403);
}

TEST_P(Api, TheFirstTeacherIsMadeFromThisMachineOnlyWhileThereIsNone) {
    Client c = client();
    Reply setup = c.get("/api/setup");
    EXPECT_EQ(setup.json["needed"], false);  // the fixture added one
    EXPECT_EQ(c.post("/api/teacher/setup", {{"name", "Toinen"}, {"password", "salasana1"}}).status,
              403);

    // A second database and server, as the fixture's already has a teacher. The database is
    // declared first so that it outlives the server using it.
    TestDatabase fresh(GetParam());
    ServerProcess empty(fresh.arguments());
    ASSERT_TRUE(empty.started()) << empty.output();
    EXPECT_NE(empty.output().find("Opettajia ei ole vielä"), std::string::npos);
    Client first(empty.port());
    EXPECT_EQ(first.get("/api/setup").json["needed"], true);
    // A reverse proxy on this machine passes others' requests on from 127.0.0.1: not for this.
    const std::string body = json({{"name", "Eka"}, {"password", "salasana1"}}).dump();
    EXPECT_EQ(
        first.raw("POST", "/api/teacher/setup", body, {{"X-Forwarded-For", "203.0.113.9"}}).status,
        403);
    EXPECT_EQ(
        first.raw("POST", "/api/teacher/setup", body, {{"Forwarded", "for=203.0.113.9"}}).status,
        403);
    // A refused password must not use up the one chance to make the first teacher, so the same
    // request with a longer one succeeds next.
    EXPECT_EQ(first.post("/api/teacher/setup", {{"name", "Eka"}, {"password", "lyhyt"}}).status,
              400);
    Reply made = first.post("/api/teacher/setup", {{"name", "Eka"}, {"password", "salasana1"}});
    ASSERT_EQ(made.status, 201) << made.body;
    // Making the teacher also signs in, so the classes can be asked for without a login. The token
    // is copied by hand because a plain post was used and not the login helper.
    first.csrf = made.json["csrf"];
    EXPECT_EQ(first.get("/api/classes").status, 200);
    Client second(empty.port());
    EXPECT_EQ(
        second.post("/api/teacher/setup", {{"name", "Toka"}, {"password", "salasana1"}}).status,
        403);
    EXPECT_EQ(second.teacherLogin("Eka", "salasana1").status, 200);
}

TEST_P(Api, SignInsAreLimitedPerAccountWithGrowingDelays) {
    Client t = teacher();
    MadeClass c = makeClass(t, "5D", {"Aino K", "Eero L"});
    Client guesser = client();
    // Five wrong words are answered at once. The sixth is still a plain 401, but it starts the
    // delay, and the next try is turned away with 429 before its word counts for anything.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(guesser.pupilLogin(c.code, c.ids[0], "arvaus").status, 401);
    Reply limited = guesser.pupilLogin(c.code, c.ids[0], "arvaus");
    EXPECT_EQ(limited.status, 401);
    Reply waiting = guesser.pupilLogin(c.code, c.ids[0], c.words[0]);
    EXPECT_EQ(waiting.status, 429);  // even the right word waits its turn
    EXPECT_EQ(waiting.json["error"], "too_many");
    // The first delay is one second, so the request before this has to follow the sixth failure
    // within that time.
    EXPECT_EQ(waiting.header("Retry-After"), "1");
    // Another pupil of the class, behind the same address, is not held up.
    EXPECT_EQ(client().pupilLogin(c.code, c.ids[1], c.words[1]).status, 200);
}

TEST_P(Api, AnswersOnAKeptConnectionComeWithoutWaitingForAcknowledgements) {
    // A body written after its headers waited some 40 ms for the client's delayed
    // acknowledgement on every request of a kept connection.
    httplib::Client http("127.0.0.1", process->port());
    http.set_keep_alive(true);
    std::vector<double> milliseconds;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        httplib::Result r = http.Get("/api/classes/XXXXXX/names");
        ASSERT_TRUE(r);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    // The median, the 8th of 15, leaves out the first request with its connecting and up to seven
    // slow ones on a busy machine. The bound of 25 ms lies below the 40 ms wait, so the old delay
    // can't pass.
    EXPECT_LT(milliseconds[milliseconds.size() / 2], 25.0);
}

TEST_P(Api, TwoServersOnOneDatabaseAnswerOneSessionAlike) {
    // The second process shares the fixture's database and nothing else, so what one server
    // answers from memory alone would show as a difference here.
    std::vector<std::string> arguments = database.arguments();
    arguments.insert(arguments.end(), {"--lessons", std::string(KAREL_SOURCE_DIR) + "/examples"});
    ServerProcess second(arguments);
    ASSERT_TRUE(second.started()) << second.output();
    Client t = teacher();
    MadeClass c = makeClass(t, "2S", {"Aino K"});
    ASSERT_EQ(t.post("/api/classes/" + c.code + "/assignments", {{"lesson", "01SEINA"}}).status,
              201);
    Client onFirst = client();
    ASSERT_EQ(onFirst.pupilLogin(c.code, c.ids[0], c.words[0]).status, 200);
    // The same cookie and token on the other process: its requests alternate between them.
    Client onSecond(second.port());
    // The session is carried by these two values, so the second server has to find it in the
    // database, as the sign-in went to the first.
    onSecond.cookie = onFirst.cookie;
    onSecond.csrf = onFirst.csrf;
    std::int64_t version = 0;
    for (int i = 0; i < 6; ++i) {
        // Even rounds go to the first server and odd ones to the second, each with the version the
        // other just gave. A server that remembered an older version would answer 409 and stop the
        // loop.
        Client& via = i % 2 == 0 ? onFirst : onSecond;
        Reply saved = via.put("/api/files/P.KGB",
                              {{"base", version}, {"data_b64", base64(std::to_string(i))}});
        ASSERT_EQ(saved.status, 200) << i << saved.body;
        version = saved.json["version"];
    }
    // Six saves from base 0 make version 6, and the last text is "5", written through the second
    // server and read below through the first.
    EXPECT_EQ(version, 6);
    const json h = handIn(onSecond, "01SEINA", Solution);
    EXPECT_EQ(t.get("/api/handins/" + std::to_string(h["id"].get<int>())).status, 200);
    EXPECT_EQ(onFirst.get("/api/files/P.KGB").json["data_b64"], base64("5"));
    // Signing out on one server must end the session on the other at once, not when some stored
    // copy of it runs out.
    EXPECT_EQ(onSecond.post("/api/logout").status, 200);
    EXPECT_EQ(onFirst.get("/api/session").status, 401);
}

// Runs each test above once per engine. The engine's name becomes the end of the test's name, so
// it may have only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Engines, Api, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return engineName(engine.param); });

}  // namespace
}  // namespace server_test
