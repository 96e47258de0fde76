// karel-server: the class server. Serves the page and the API, grades hand-ins in worker
// processes (the same program started with --grading-worker), and keeps everything in SQLite
// or PostgreSQL.

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <thread>

#include "platform/file_system.h"
#include "platform/http_service.h"
#include "platform/output_channel.h"
#include "platform/postgres_database.h"
#include "platform/process_pool.h"
#include "platform/secrets.h"
#include "platform/sqlite_database.h"
#include "platform/stop_signals.h"
#include "platform/worker_processes.h"
#include "server/accounts.h"
#include "server/api.h"
#include "server/handin_grading.h"
#include "server/server_options.h"
#include "server/store.h"

namespace {

// A worker's memory: a program that takes more fails alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t WorkerAddressSpace = 0;  // the sanitizers reserve far more than that
#else
constexpr std::size_t WorkerAddressSpace = std::size_t{1} << 30;
#endif

std::string ownExecutable() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Run from the build tree, the defaults are the tree's own; installed, the system's.
bool inBuildTree(const std::string& executable) {
    return ::access((folderOf(executable) + "/CMakeCache.txt").c_str(), F_OK) == 0;
}

int fail(const std::string& message) {
    std::cerr << "karel-server: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Started with a standard stream closed, the database file or a worker's channel would
    // otherwise take its number, and what is printed would land in it.
    platform::occupyClosedStandardStreams();
    platform::ignoreWriteSignals();
    const server::ParsedServerOptions parsed =
        server::parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    server::ServerOptions o = parsed.options;
    if (o.gradingWorker) return platform::serveRequests(server::gradeEncoded, WorkerAddressSpace);
    if (!parsed.error.empty()) {
        std::cerr << "karel-server: " << parsed.error << "\n\n" << server::ServerUsage;
        return 2;
    }
    if (o.help) {
        std::cout << server::ServerUsage;
        return 0;
    }
    if (o.version) {
        std::cout << "karel-server " KAREL_VERSION "\n";
        return 0;
    }
    if (!platform::initialiseSecrets()) return fail("libsodium cannot be initialised");

    const std::string executable = ownExecutable();
    const bool tree = inBuildTree(executable);
    if (o.dataFolder.empty())
        o.dataFolder = tree ? folderOf(executable) + "/server-data" : KAREL_SERVER_DATA_DIR;
    if (o.siteFolder.empty())
        o.siteFolder =
            tree ? std::string(KAREL_SOURCE_DIR) + "/build-web/site" : KAREL_SERVER_SITE_DIR;
    if (o.lessonsFolder.empty())
        o.lessonsFolder =
            tree ? std::string(KAREL_SOURCE_DIR) + "/examples" : KAREL_SERVER_LESSONS_DIR;

    std::unique_ptr<platform::SqlDatabase> database;
    const std::string sqliteFile = o.dataFolder + "/karel.sqlite3";
    if (o.databaseUrl.empty()) {
        if (::mkdir(o.dataFolder.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("the data folder " + o.dataFolder +
                        " cannot be made: " + platform::errorText(errno));
        if (o.backupFile) {
            const std::string why = platform::backupSqlite(sqliteFile, *o.backupFile);
            if (!why.empty()) return fail("backup failed: " + why);
            std::cout << "Varmuuskopio: " << *o.backupFile << "\n";
            return 0;
        }
        database = std::make_unique<platform::SqliteDatabase>(sqliteFile);
    } else {
        database = std::make_unique<platform::PostgresDatabase>(o.databaseUrl);
    }
    server::Store store(std::move(database));
    try {
        store.migrate();
        if (o.addTeacher) {
            const server::TeacherPassword t = server::addOrResetTeacher(store, *o.addTeacher);
            std::cout << (t.added ? "Opettaja lisätty: " : "Opettajalle uusi salasana: ")
                      << *o.addTeacher << "\nKertakäyttöinen salasana: " << t.password << "\n";
            return 0;
        }
    } catch (const platform::SqlError& e) {
        return fail(std::string("the database cannot be used: ") + e.what());
    }

    const std::size_t workers =
        o.workers ? o.workers : std::max<std::size_t>(1, platform::availableProcessors() / 2);
    platform::HttpSettings http;
    // Hand-ins waiting for a grader hold a thread each: at most half of them, so that a class
    // of endless programs leaves the rest of the threads to everyone else's saves.
    // The workers are this very program, even after a package upgrade replaced its file.
    server::Grading grading({"/proc/self/exe", "--grading-worker"}, workers, {}, http.threads / 2);
    server::Api api(store, grading, {o.lessonsFolder});
    http.host = o.host;
    http.port = o.port;
    http.siteFolder = o.siteFolder;
    http.tlsCertificate = o.tlsCertificate;
    http.tlsKey = o.tlsKey;
    http.everyResponse = server::securityHeaders();
    if (::access(o.siteFolder.c_str(), R_OK | X_OK) != 0) {
        std::cerr << "karel-server: the site folder " << o.siteFolder
                  << " is missing: only the API is served (build it with make site)\n";
        http.siteFolder.clear();
    }
    platform::HttpService service(http,
                                  [&api](const platform::HttpRequest& r) { return api.handle(r); });
    const std::string opened = service.open();
    if (!opened.empty()) return fail(opened);
    // Blocked before any thread starts (the service's start in run()), so that only the
    // watcher takes the stop signals, and after the service is made, which the watcher stops.
    const platform::StopSignals stopping([&service] { service.stop(); });
    const std::string scheme = service.tls() ? "https://" : "http://";
    const std::string shownHost =
        o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    const std::string address = scheme + shownHost + ":" + std::to_string(service.port()) + "/";

    try {
        if (o.demo) {
            const server::DemoClass demo = server::makeDemoClass(store, o.lessonsFolder);
            std::cout << demo.name << " (koodi " << demo.code << "), tehtäviä " << demo.assignments
                      << "\nOpettajan kirjautuminen: " << address
                      << "opettaja/  nimi: " << demo.teacher << "  salasana: " << demo.password
                      << "\nOppilaiden sanat:\n";
            for (const auto& [name, word] : demo.pupilsAndWords)
                std::cout << "  " << name << ": " << word << "\n";
        }
        if (store.teacherCount() == 0)
            std::cout << "Opettajia ei ole vielä: luo ensimmäinen tällä koneella osoitteessa "
                      << address << "opettaja/ tai komennolla karel-server --add-teacher NIMI\n";
    } catch (const platform::SqlError& e) {
        return fail(std::string("the database cannot be used: ") + e.what());
    }
    std::cout << "Karel-palvelin: " << address << " (tietokanta: "
              << (o.databaseUrl.empty() ? sqliteFile : std::string("PostgreSQL")) << ", "
              << grading.workers() << " tarkistajaa)" << std::endl;
    service.run();
    std::cout << "Karel-palvelin pysähtyi." << std::endl;
    return 0;
}
