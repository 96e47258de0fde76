/*
 * Turns the server's command line into a ServerOptions, with the usage text beside it.
 * parseServerOptions walks the arguments once from left to right, writes values into the result as
 * it goes and hands the listening address to parseListen. The first mistake ends the walk with a
 * message in error and the options filled only so far, so a caller has to look at error before
 * using them. Rules that join two options are checked after the walk.
 */
#include "server/server_options.h"

namespace server {

const char* const ServerUsage =
    "Usage: karel-server [--listen ADDR:PORT] [--data DIR] [--database URL] [--site DIR]\n"
    "                    [--lessons DIR] [--tls-cert FILE --tls-key FILE] [--workers N] [--demo]\n"
    "       karel-server --add-teacher NAME [--data DIR | --database URL]\n"
    "       karel-server --backup FILE [--data DIR]\n"
    "       karel-server --help | --version\n"
    "\n"
    "The class server of Karel: pupils sign in, hand in their programs and get them graded;\n"
    "the teacher follows the class at /opettaja/. The first teacher: karel-server --add-teacher\n"
    "NAME, or the page /opettaja/ opened on this machine (127.0.0.1) while there is none.\n"
    "\n"
    "  --listen ADDR:PORT  the address to listen on (default 127.0.0.1:8080; [::1]:8080 for IPv6,\n"
    "                      :8080 for every address)\n"
    "  --data DIR          the data folder: SQLite's karel.sqlite3 lives there (default\n"
    "                      /var/lib/karel-server; server-data beside the program in a build tree)\n"
    "  --database URL      a PostgreSQL database instead (postgresql://user@host/db)\n"
    "  --site DIR          the page's static files (what make site builds; default the installed\n"
    "                      site, or build-web/site in a build tree)\n"
    "  --lessons DIR       the lesson pack the teacher's tasks come from (default the installed\n"
    "                      lesson pack, or examples/ in a build tree)\n"
    "  --tls-cert FILE     HTTPS with this certificate (PEM) ...\n"
    "  --tls-key FILE      ... and this key\n"
    "  --workers N         processes that grade hand-ins at once\n"
    "  --demo              make a demo class with the lesson pack; prints the sign-ins\n"
    "  --add-teacher NAME  add a teacher (or give one a new password) and print the one-time\n"
    "                      password\n"
    "  --backup FILE       copy the SQLite database to FILE while the server runs\n"
    "                      (PostgreSQL: pg_dump -Fc DATABASE > FILE, restored with pg_restore)\n";

// Splits text into host and port, which are written only when the whole text is accepted, so a
// refused one leaves the caller's values alone.
bool parseListen(const std::string& text, std::string& host, int& port) {
    // The last colon divides address from port, since an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and "8080".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::string address = text.substr(0, colon);
    const std::string number = text.substr(colon + 1);
    // Digits alone rule out signs and spaces, and at most five of them, 99999, fit an int, so stoi
    // cannot throw.
    if (number.empty() || number.size() > 5 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::stoi(number);
    if (value > 65535) return false;
    // An IPv6 address needs its brackets and loses them here: "[::1]" becomes "::1", while
    // "::1:8080" is refused because its port could not be told from the address.
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    else if (address.find(':') != std::string::npos)
        return false;
    host = address.empty() ? "0.0.0.0" : address;
    port = value;
    return true;
}

ParsedServerOptions parseServerOptions(const std::vector<std::string>& arguments) {
    ParsedServerOptions parsed;
    ServerOptions& o = parsed.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the argument after option a and moves i onto it, so that the loop does not read
        // the value as an option. A missing or empty value sets error; one that begins with a dash
        // is taken like any other.
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                parsed.error = a + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        std::string text;
        if (a == "--listen") {
            if (!value(text)) return parsed;
            if (!parseListen(text, o.host, o.port)) {
                parsed.error = "--listen takes ADDR:PORT, not " + text;
                return parsed;
            }
        } else if (a == "--data") {
            if (!value(o.dataFolder)) return parsed;
        } else if (a == "--database") {
            if (!value(o.databaseUrl)) return parsed;
            if (o.databaseUrl.rfind("postgresql://", 0) != 0 &&
                o.databaseUrl.rfind("postgres://", 0) != 0) {
                parsed.error = "--database takes a postgresql:// URL";
                return parsed;
            }
        } else if (a == "--site") {
            if (!value(o.siteFolder)) return parsed;
        } else if (a == "--lessons") {
            if (!value(o.lessonsFolder)) return parsed;
        } else if (a == "--tls-cert") {
            if (!value(o.tlsCertificate)) return parsed;
        } else if (a == "--tls-key") {
            if (!value(o.tlsKey)) return parsed;
        } else if (a == "--workers") {
            if (!value(text)) return parsed;
            // value has refused an empty text, and the tests run left to right, so stoi sees one
            // to three digits; "0" and "000" fail the last test.
            if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(text) < 1) {
                parsed.error = "--workers takes a number from 1 to 999";
                return parsed;
            }
            o.workers = static_cast<std::size_t>(std::stoi(text));
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--add-teacher") {
            if (!value(text)) return parsed;
            o.addTeacher = text;
        } else if (a == "--backup") {
            if (!value(text)) return parsed;
            o.backupFile = text;
        } else if (a == "--grading-worker") {
            o.gradingWorker = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            parsed.error = "unknown argument " + a;
            return parsed;
        }
    }
    // Checked after the loop because the two options may come in either order. value lets no empty
    // string through, so an empty one here means the option was not given.
    if (o.tlsCertificate.empty() != o.tlsKey.empty())
        parsed.error = "--tls-cert and --tls-key go together";
    else if (o.backupFile && !o.databaseUrl.empty())
        parsed.error = "--backup is for SQLite; back PostgreSQL up with pg_dump";
    return parsed;
}

}  // namespace server
