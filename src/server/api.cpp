/*
 * Answers the server's JSON API. handle() limits the request rate, finds the session from the
 * cookie, checks requests that change something for forgery and parses their body; route() then
 * tries the endpoints in turn and does the work on the store. A check that fails throws a Refusal,
 * which handle() turns into an error answer, as it does with database, memory and JSON failures.
 * Access is checked by the endpoints themselves through Call, ownClass and ownPupil, so a new
 * endpoint has to call one of these before it touches the store.
 */
#include "server/api.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <new>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/secrets.h"
#include "platform/sql_database.h"
#include "server/class_exports.h"
#include "server/lessons.h"
#include "server/pupil_files.h"
#include "server/sign_in_words.h"

namespace server {

using nlohmann::json;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// The byte limits hold for the decoded content, not for the base64 text that carries it; bytesOf()
// applies them.
constexpr std::size_t MaxProgramBytes = 64 * 1024;
constexpr std::size_t MaxPupilsAtOnce = 100;
constexpr std::size_t MaxFileBytes = 256 * 1024;
// A pupil's own files on the server: enough for every lesson and far more, few enough that a
// new device takes them all in at once.
constexpr std::size_t MaxFilesPerPupil = 500;
constexpr std::size_t MinPasswordLength = 8;
constexpr const char* CookieName = "karel_session";

// An answer that ends the call: thrown from anywhere below the route.
struct Refusal {
    int status;
    std::string code, message;
    // Seconds; above 0, handle() adds a Retry-After header with it.
    std::int64_t retryAfter = 0;
};

// Since this and the three shorthands below do not return, code after a check may rely on it:
// after "if (!a) notFound();" a->id can be read at once.
[[noreturn]] void refuse(int status, const std::string& code, const std::string& message,
                         std::int64_t retryAfter = 0) {
    throw Refusal{status, code, message, retryAfter};
}

[[noreturn]] void notFound() { refuse(404, "not_found", "Ei löytynyt."); }
[[noreturn]] void forbidden() { refuse(403, "forbidden", "Tähän ei ole oikeutta."); }
[[noreturn]] void badRequest(const std::string& message) { refuse(400, "bad_request", message); }

HttpResponse jsonAnswer(const json& body, int status = 200) {
    HttpResponse r;
    r.status = status;
    // By default dump() throws on a string that is not valid UTF-8; replace puts U+FFFD in place
    // of the bad bytes instead. This matters most for the error answers, which are built inside
    // handle()'s catch blocks, where a new exception would leave handle().
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

HttpResponse errorAnswer(int status, const std::string& code, const std::string& message) {
    return jsonAnswer({{"error", code}, {"message", message}}, status);
}

// Goes through the header part by part: in "a=1; karel_session=T" the second part starts after the
// semicolon, loses its leading space and gives "T". The name is compared together with its "=", so
// a longer name with the same beginning does not match. The first match wins, and a missing cookie
// gives an empty string.
std::string cookieValue(const HttpRequest& request, const std::string& name) {
    const std::string cookies = request.header("Cookie");
    std::size_t at = 0;
    while (at < cookies.size()) {
        std::size_t end = cookies.find(';', at);
        if (end == std::string::npos) end = cookies.size();
        std::string part = cookies.substr(at, end - at);
        const std::size_t start = part.find_first_not_of(' ');
        part = start == std::string::npos ? "" : part.substr(start);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

// An empty token with 0 seconds, as logout sends it, makes the browser drop the cookie at once.
// HttpOnly hides the token from the page's scripts, so the page gets what it needs for its
// requests, the csrf value, in the JSON instead.
std::string sessionCookie(const std::string& token, std::int64_t seconds, bool tls) {
    return std::string(CookieName) + "=" + token + "; Path=/; Max-Age=" + std::to_string(seconds) +
           "; HttpOnly; SameSite=Strict" + (tls ? "; Secure" : "");
}

// Splits "/api/classes/X/names" into "classes", "X" and "names". The first five characters are
// skipped without a look, so the path must begin with "/api/". A slash at the end makes an empty
// last segment, which is dropped; an empty segment in the middle stays.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> out;
    std::size_t at = 5;  // after "/api/"
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        out.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Digits only: a sign, a space or an empty text gives nothing. The bound of 18 digits keeps the
// sum below 10^18, well under the signed 64-bit limit of about 9.2 * 10^18, so the multiplication
// cannot overflow.
std::optional<Id> idOf(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    Id id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

// A missing field and one that is not a string both come out empty, so callers need to test for
// the empty string alone.
std::string textOf(const json& body, const char* key) {
    const auto found = body.find(key);
    if (found == body.end() || !found->is_string()) return "";
    return found->get<std::string>();
}

std::string bytesOf(const json& body, const char* key, std::size_t maxBytes) {
    std::string bytes;
    const std::string text = textOf(body, key);
    // Refuses by the text's length before the work of decoding. For 65536 bytes the bound is 65536
    // / 3 * 4 + 8 = 87388 characters, while their base64 takes 87384, so content of the full size
    // passes. The bound is a little loose, up to 65541 bytes here, which is why the decoded size
    // is checked again below.
    if (text.size() > maxBytes / 3 * 4 + 8) refuse(413, "too_large", "Tiedosto on liian suuri.");
    if (!platform::base64Decode(text, bytes))
        badRequest("Tiedoston sisältö ei ole kelvollista base64-tekstiä.");
    if (bytes.size() > maxBytes) refuse(413, "too_large", "Tiedosto on liian suuri.");
    return bytes;
}

// What the page needs after signing in or reloading. It has to send csrf back in the X-Karel-CSRF
// header with each later change. mustChangePassword counts for a teacher only.
json sessionJson(const Session& s, bool mustChangePassword) {
    if (s.role == Role::Teacher)
        return {{"role", "teacher"},
                {"name", s.name},
                {"csrf", s.csrf},
                {"must_change_password", mustChangePassword}};
    return {{"role", "pupil"},           {"name", s.name},
            {"pupil_id", s.pupilId},     {"class_code", s.classCode},
            {"class_name", s.className}, {"csrf", s.csrf}};
}

json handInSummary(const HandIn& h) {
    return {{"id", h.id}, {"time", h.time}, {"solved", h.solved}, {"verdict", h.verdict}};
}

// A pupil's tries, newest first, of the exercise the request names or of all (the pupil's own
// list and the teacher's of a pupil alike).
json handInList(Store& store, Id classId, Id pupilId, const HttpRequest& request) {
    std::optional<Id> assignment;
    if (request.hasParameter("assignment")) {
        // Looked up within the class, so the name of another class's exercise is not found.
        // Without the parameter the id stays unset, and the store lists the tries of all
        // exercises.
        auto a = store.assignment(classId, assignmentName(request.parameter("assignment")));
        if (!a) notFound();
        assignment = a->id;
    }
    // Made an array at the start, so that an empty list is sent as [] and not as null.
    json out = json::array();
    for (const HandIn& h : store.handInsOf(pupilId, assignment)) out.push_back(handInSummary(h));
    return out;
}

json handInWhole(const HandIn& h) {
    return {{"id", h.id},
            {"pupil", {{"id", h.pupilId}, {"name", h.pupilName}}},
            {"assignment", h.assignmentName},
            {"time", h.time},
            {"file", h.file},
            {"program_b64", platform::base64Encode(h.program)},
            {"solved", h.solved},
            {"verdict", h.verdict},
            {"message", h.message},
            {"differences", h.differences},
            {"steps", h.steps},
            {"status", h.status}};
}

// Words are matched to pupils by position: words[i] must be the word of pupils[i], and there must
// be at least as many words as pupils.
json pupilsWithWords(const std::vector<Pupil>& pupils, const std::vector<std::string>& words) {
    json out = json::array();
    for (std::size_t i = 0; i < pupils.size(); ++i)
        out.push_back({{"id", pupils[i].id}, {"name", pupils[i].name}, {"word", words[i]}});
    return out;
}

// Names as the teacher pasted them: each tidied, none twice.
std::vector<std::string> pupilNames(const json& list) {
    // An empty list passes, since a class may be made without pupils. The endpoint that adds
    // pupils hands over null when its field is missing, and that is refused here.
    if (!list.is_array()) badRequest("Oppilaiden nimet puuttuvat.");
    if (list.size() > MaxPupilsAtOnce)
        badRequest("Kerralla voi lisätä enintään " + std::to_string(MaxPupilsAtOnce) +
                   " oppilasta.");
    std::vector<std::string> names;
    for (const json& item : list) {
        const std::string name = item.is_string() ? pupilName(item.get<std::string>()) : "";
        if (name.empty())
            badRequest("Oppilaan nimessä saa olla 1–40 merkkiä ja ainakin yksi kirjain.");
        // Names are compared as tidied, so two that differ only in what the tidying removes count
        // as the same. With 100 names at most, the plain double loop makes no more than 4950
        // comparisons.
        for (const std::string& other : names)
            if (other == name) badRequest("Nimi " + name + " on listassa kahdesti.");
        names.push_back(name);
    }
    return names;
}

// The plain words are appended to words in the order of the names, while the result carries only
// their hashes. The caller needs both: the hashes for the store, the words to show to the teacher
// once.
std::vector<NamedHash> withNewWords(const std::vector<std::string>& names,
                                    std::vector<std::string>& words) {
    std::vector<NamedHash> out;
    for (const std::string& name : names) {
        words.push_back(newPupilWord());
        out.push_back({name, platform::hashSecret(words.back(), platform::HashCost::Word)});
    }
    return out;
}

// Behind a reverse proxy that ends TLS the request comes in plain, from the proxy: the page's
// origin is then https:// with the same host, and the cookie must be Secure all the same.
bool behindTls(const HttpRequest& request) {
    return request.tls || request.header("X-Forwarded-Proto") == "https";
}

// The page's origin must be this very host, port included. An https origin is accepted on a plain
// request too, because a proxy may have ended TLS; an http origin is accepted only when the
// request itself came without TLS. A request without a Host header is refused.
bool sameOrigin(const HttpRequest& request) {
    const std::string origin = request.header("Origin");
    const std::string host = request.header("Host");
    return !host.empty() &&
           (origin == "https://" + host || (!request.tls && origin == "http://" + host));
}

// A request from this machine itself, not one a proxy on this machine passes on.
bool fromThisMachine(const HttpRequest& request) {
    const std::string& address = request.remoteAddress;
    // The last form is the IPv4 loopback address as a socket that takes both IPv4 and IPv6 reports
    // it. The three headers below are looked at only for being there: whatever they hold, a proxy
    // has passed the request on.
    const bool loopback =
        address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
    return loopback && !request.hasHeader("X-Forwarded-For") && !request.hasHeader("Forwarded") &&
           !request.hasHeader("X-Real-IP");
}

}  // namespace

// One request on its way through route(). It holds the request by reference, so it must not
// outlive it. token comes from the cookie, until a sign-in replaces it with the new session's.
// body is an object for requests that change something and null for GET and HEAD.
struct Api::Call {
    const HttpRequest& request;
    std::vector<std::string> path;
    std::optional<Session> session;
    std::string token;
    json body;

    // "*" stands for exactly one segment, whatever it holds. The lengths must agree, so
    // {"classes", "*"} matches "classes/X" but not "classes/X/names", and the longer endpoints
    // need not be tested before the shorter ones.
    bool is(const char* method, std::initializer_list<const char*> pattern) const {
        if (request.method != method || path.size() != pattern.size()) return false;
        std::size_t i = 0;
        for (const char* p : pattern) {
            if (std::string(p) != "*" && path[i] != p) return false;
            ++i;
        }
        return true;
    }
    // Nobody signed in gives 401, and the wrong role, in teacher() and pupil() below, gives 403.
    // The returned reference points into this Call.
    const Session& signedIn() const {
        if (!session) refuse(401, "no_session", "Kirjaudu ensin sisään.");
        return *session;
    }
    const Session& teacher() const {
        const Session& s = signedIn();
        if (s.role != Role::Teacher) forbidden();
        return s;
    }
    const Session& pupil() const {
        const Session& s = signedIn();
        if (s.role != Role::Pupil) forbidden();
        return s;
    }
};

// 'wasm-unsafe-eval' lets the page compile WebAssembly while eval() of JavaScript stays forbidden.
// data: addresses are allowed for images alone, and frame-ancestors 'none' keeps other pages from
// showing this one in a frame.
platform::HttpHeaders securityHeaders() {
    return {{"Content-Security-Policy",
             "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
             "img-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; "
             "frame-ancestors 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"}};
}

// requests is set up from the member settings, not from the parameter, which has been moved from
// by then. The class must therefore declare settings before requests, since members are
// initialised in the order of their declaration.
Api::Api(Store& s, Grading& g, ApiSettings a)
    : store(s),
      grading(g),
      settings(std::move(a)),
      requests(settings.requestsPerMinute, std::chrono::seconds(60)) {}

HttpResponse Api::handle(const HttpRequest& request) {
    HttpResponse answer;
    try {
        Call call{request, segmentsOf(request.path), std::nullopt, "", json()};
        // take() gives the seconds to wait, 0 when the request may go on. The limit stands before
        // the session lookup, so a refused request costs the store nothing.
        if (std::int64_t wait = requests.take(request.remoteAddress, Clock::now()))
            refuse(429, "too_many", "Liian monta pyyntöä. Odota hetki.", wait);
        // GET and HEAD skip the origin check, the csrf check and the parsing of the body. An
        // endpoint that changes something must therefore not answer to GET.
        const bool changes = request.method != "GET" && request.method != "HEAD";
        // A request without an Origin header goes on, as not all clients send one; the checks
        // below still hold for it.
        if (changes && request.hasHeader("Origin") && !sameOrigin(request))
            refuse(403, "csrf", "Pyyntö tuli toiselta sivustolta.");
        call.token = cookieValue(request, CookieName);
        // A cookie of 100 characters or more is not looked up at all. A missing session is no
        // error yet, since some endpoints need none; the others refuse through signedIn().
        if (!call.token.empty() && call.token.size() < 100)
            call.session = store.session(call.token, secondsNow());
        // These three open a session, so there is no csrf value yet that they could be asked for.
        const bool signIn = call.is("POST", {"teacher", "login"}) ||
                            call.is("POST", {"pupil", "login"}) ||
                            call.is("POST", {"teacher", "setup"});
        if (changes) {
            if (signIn) {
                // A form on another site cannot send this content type, and a script there would
                // need the browser to ask this server first. Only the beginning is compared, so
                // "application/json; charset=utf-8" passes too.
                if (request.header("Content-Type").rfind("application/json", 0) != 0)
                    refuse(403, "csrf", "Kirjautuminen hyväksyy vain sivun omat pyynnöt.");
            } else {
                // Refuses with 401 when there is no session, and so makes it valid to read
                // call.session in the comparison below.
                call.signedIn();
                if (!platform::sameSecret(request.header("X-Karel-CSRF"), call.session->csrf))
                    refuse(403, "csrf", "Sivu on vanhentunut: lataa se uudelleen.");
            }
            if (!request.body.empty()) {
                // With false as the last argument, parse() returns a discarded value for bad JSON
                // instead of throwing. Arrays and bare values are refused as well, because route()
                // reads the body by field names.
                call.body = json::parse(request.body, nullptr, false);
                if (call.body.is_discarded() || !call.body.is_object())
                    badRequest("Pyynnön sisältö ei ole JSON-oliota.");
            } else {
                call.body = json::object();
            }
        }
        answer = route(call);
    } catch (const Refusal& r) {
        // Also a Refusal thrown deep in a helper ends up here. Whatever the endpoint had already
        // written to the store before it stays written, so checks belong before writes.
        answer = errorAnswer(r.status, r.code, r.message);
        if (r.retryAfter > 0)
            answer.headers.emplace_back("Retry-After", std::to_string(r.retryAfter));
    } catch (const platform::SqlError& e) {
        if (e.failure == platform::SqlFailure::Constraint) {
            answer = errorAnswer(409, "conflict", "Tieto muuttui samaan aikaan: yritä uudelleen.");
        } else {
            // The database's own words go to the log alone. The client learns only whether waiting
            // may help: 503 with a Retry-After of 10 seconds when the database is unavailable,
            // otherwise 500.
            std::cerr << "karel-server: database: " << e.what() << std::endl;
            answer = errorAnswer(
                e.failure == platform::SqlFailure::Unavailable ? 503 : 500,
                e.failure == platform::SqlFailure::Unavailable ? "unavailable" : "internal",
                "Palvelimen tietokantaa ei voi nyt käyttää (levy voi olla täynnä). Mitään ei "
                "tallennettu; yritä hetken kuluttua uudelleen.");
            if (answer.status == 503) answer.headers.emplace_back("Retry-After", "10");
        }
    } catch (const std::bad_alloc&) {
        answer = errorAnswer(503, "unavailable",
                             "Palvelimen muisti on lopussa. Yritä hetken kuluttua uudelleen.");
    } catch (const json::exception&) {
        // A field of the wrong type ends here: body.value("pupil_id", Id{0}) throws when the field
        // holds a string. json::exception is itself a std::exception, so this handler has to stand
        // before the general one, which would answer 500 for the client's mistake.
        answer = errorAnswer(400, "bad_request", "Pyynnön kentät eivät kelpaa.");
    } catch (const std::exception& e) {
        std::cerr << "karel-server: " << request.method << " " << request.path << ": " << e.what()
                  << std::endl;
        answer = errorAnswer(500, "internal", "Palvelimella tapahtui virhe.");
    }
    // Added to error answers too. Answers may hold names, new words and csrf values, which neither
    // the browser nor a proxy should keep.
    answer.headers.emplace_back("Cache-Control", "no-store");
    return answer;
}

// Tries the endpoints from top to bottom; the first match answers or throws. Before this is
// called, handle() has made sure that a change other than a sign-in has a session and a matching
// csrf value, but not whose session it is or what it may touch.
HttpResponse Api::route(Call& call) {
    const HttpRequest& request = call.request;
    const json& body = call.body;
    // The class with this code if it belongs to the teacher signed in. An unknown code and another
    // teacher's class give the same 404, so the answer does not tell which codes are in use.
    auto ownClass = [&](const std::string& code) {
        const Session& s = call.teacher();
        std::optional<ClassInfo> c = store.classWithCode(classCode(code));
        if (!c || c->teacherId != s.teacherId) notFound();
        return *c;
    };
    // Goes from the id to the pupil, from there to the class and on to its teacher. Each step that
    // finds nothing leaves the next one empty too, so the single test of c covers a bad id, an
    // unknown pupil and another teacher's pupil. info is filled only when the pupil is returned.
    auto ownPupil = [&](const std::string& id, ClassInfo& info) {
        const Session& s = call.teacher();
        std::optional<Id> number = idOf(id);
        std::optional<Pupil> p = number ? store.pupil(*number) : std::nullopt;
        std::optional<ClassInfo> c = p ? store.classWithId(p->classId) : std::nullopt;
        if (!c || c->teacherId != s.teacherId) notFound();
        info = *c;
        return *p;
    };
    // One reading of the clock for the limiters used below, so that a wait and the failure counted
    // after it refer to the same moment.
    const auto now = Clock::now();

    // Session and sign-in.
    if (call.is("GET", {"session"})) {
        const Session& s = call.signedIn();
        bool oneTime = false;
        // Read from the account at each call and not kept in the session: the teacher may have
        // changed the password since signing in, and the page must then stop asking for it.
        if (s.role == Role::Teacher)
            if (auto t = store.teacher(s.teacherId)) oneTime = t->oneTimePassword;
        return jsonAnswer(sessionJson(s, oneTime));
    }
    // Needs no session, because the page asks this before there is any teacher who could sign in.
    if (call.is("GET", {"setup"}))
        return jsonAnswer(
            {{"needed", store.teacherCount() == 0}, {"allowed_here", fromThisMachine(request)}});
    if (call.is("POST", {"teacher", "setup"})) {
        // Without a session to check, the first account is guarded by two conditions: the request
        // comes from this machine, and below, no teacher exists yet.
        if (!fromThisMachine(request)) forbidden();
        const std::string name = className(textOf(body, "name"));
        const std::string password = textOf(body, "password");
        if (name.empty()) badRequest("Anna opettajan nimi (1–40 merkkiä).");
        if (password.size() < MinPasswordLength)
            badRequest("Salasanassa pitää olla vähintään 8 merkkiä.");
        if (store.teacherCount() != 0) forbidden();
        std::optional<Id> id =
            store.addTeacher(name, platform::hashSecret(password, platform::HashCost::Password));
        if (!id) refuse(409, "conflict", "Opettaja on jo olemassa.");
        // Stored again with false, which marks the password as lasting: the teacher has just
        // chosen it, so it need not be changed at the first sign-in as a one-time password must.
        store.setTeacherPassword(*id, platform::hashSecret(password, platform::HashCost::Password),
                                 false);
        // The new teacher is signed in straight away. The token goes into the cookie and the csrf
        // value into the body; the page needs both for its next change.
        const NewSession opened =
            store.openSession(Role::Teacher, *id, secondsNow() + settings.sessionSeconds);
        Session s;
        s.role = Role::Teacher;
        s.teacherId = *id;
        s.name = name;
        s.csrf = opened.csrf;
        HttpResponse r = jsonAnswer(sessionJson(s, false), 201);
        r.headers.emplace_back(
            "Set-Cookie", sessionCookie(opened.token, settings.sessionSeconds, behindTls(request)));
        return r;
    }
    if (call.is("POST", {"teacher", "login"}) || call.is("POST", {"pupil", "login"})) {
        const bool teacher = call.path[0] == "teacher";
        // Wrong tries are counted twice: by account, against guesses at one account from many
        // places, and by address, against one place trying many accounts. The prefixes keep the
        // kinds apart, so a teacher named "7" and the pupil with id 7 do not share a count.
        const std::string address = "address:" + request.remoteAddress;
        std::string account;
        std::optional<Session> s;
        if (teacher) {
            account = "teacher:" + textOf(body, "name");
        } else {
            account = "pupil:" + std::to_string(body.value("pupil_id", Id{0}));
        }
        // The longer of the two waits counts. It is checked before any password is hashed, so a
        // caller who has to wait does not cost the server that slow work.
        const std::int64_t wait =
            std::max(accountFailures.waitFor(account, now), addressFailures.waitFor(address, now));
        if (wait > 0)
            refuse(429, "too_many",
                   "Liian monta väärää yritystä. Odota " + std::to_string(wait) + " s.", wait);
        bool oneTime = false;
        if (teacher) {
            std::optional<TeacherAccount> t = store.teacherNamed(textOf(body, "name"));
            // An unknown name costs the same hash as a known one: the time tells no names.
            static const std::string nobody =
                platform::hashSecret(platform::randomToken(16), platform::HashCost::Password);
            const bool right =
                platform::verifySecret(textOf(body, "password"), t ? t->passwordHash : nobody);
            // Both are needed: with an unknown name the password was compared with the hash of
            // nobody, which belongs to no account.
            if (t && right) {
                const NewSession opened =
                    store.openSession(Role::Teacher, t->id, secondsNow() + settings.sessionSeconds);
                // The fields are given by position: role, teacher, pupil, name, csrf, then the
                // class's id, code and name. A teacher's session has no pupil and no class, so
                // these are 0 or empty.
                s = Session{Role::Teacher, t->id, 0, t->name, opened.csrf, 0, "", ""};
                call.token = opened.token;
                oneTime = t->oneTimePassword;
            }
        } else {
            std::optional<ClassInfo> c = store.classWithCode(classCode(textOf(body, "class_code")));
            std::optional<Pupil> p =
                c ? store.pupil(body.value("pupil_id", Id{0})) : std::optional<Pupil>();
            // The pupil must belong to the class whose code was given. An id that exists in
            // another class fails here, before its word is looked at.
            if (p && p->classId == c->id &&
                platform::verifySecret(textOf(body, "word"), p->wordHash)) {
                const NewSession opened =
                    store.openSession(Role::Pupil, p->id, secondsNow() + settings.sessionSeconds);
                s = Session{Role::Pupil, c->teacherId, p->id,   p->name,
                            opened.csrf, c->id,        c->code, c->name};
                call.token = opened.token;
            }
        }
        // s is set only by a sign-in that succeeded. An unknown name, a wrong class and a wrong
        // password or word all come here, count against both keys and get the same 401, so the
        // answer does not tell which part was wrong.
        if (!s) {
            accountFailures.failed(account, now);
            addressFailures.failed(address, now);
            refuse(401, "bad_login", teacher ? "Väärä nimi tai salasana." : "Väärä sana.");
        }
        // Only the account hears of the success. The address keeps its failures, so one good
        // sign-in does not wipe out the wrong tries made from the same place on other accounts.
        accountFailures.succeeded(account);
        HttpResponse r = jsonAnswer(sessionJson(*s, oneTime));
        r.headers.emplace_back(
            "Set-Cookie", sessionCookie(call.token, settings.sessionSeconds, behindTls(request)));
        return r;
    }
    // Open to anyone who knows the class code, since pupils pick their name from this list before
    // they sign in. It therefore has a limiter of its own, stricter use of which slows down trying
    // codes one after another.
    if (call.is("GET", {"classes", "*", "names"})) {
        if (std::int64_t wait = lookups.take(request.remoteAddress, now))
            refuse(429, "too_many", "Liian monta hakua. Odota hetki.", wait);
        std::optional<ClassInfo> c = store.classWithCode(classCode(call.path[1]));
        if (!c) refuse(404, "not_found", "Luokkaa ei löytynyt: tarkista luokan koodi.");
        json pupils = json::array();
        for (const Pupil& p : store.pupilsOf(c->id))
            pupils.push_back({{"id", p.id}, {"name", p.name}});
        return jsonAnswer({{"class_name", c->name}, {"pupils", pupils}});
    }
    if (call.is("POST", {"logout"})) {
        call.signedIn();
        // The session is ended in the store as well. Clearing the cookie alone would leave the
        // token valid for whoever still holds it.
        store.closeSession(call.token);
        HttpResponse r = jsonAnswer(json::object());
        r.headers.emplace_back("Set-Cookie", sessionCookie("", 0, behindTls(request)));
        return r;
    }
    if (call.is("POST", {"teacher", "password"})) {
        const Session& s = call.teacher();
        std::optional<TeacherAccount> t = store.teacher(s.teacherId);
        if (!t) notFound();
        // The same form of key as at sign-in, so wrong old passwords here and wrong sign-ins add
        // up in one count.
        const std::string key = "teacher:" + t->name;
        if (std::int64_t wait = accountFailures.waitFor(key, now))
            refuse(429, "too_many", "Liian monta väärää yritystä. Odota hetki.", wait);
        if (!platform::verifySecret(textOf(body, "old"), t->passwordHash)) {
            accountFailures.failed(key, now);
            refuse(403, "forbidden", "Vanha salasana on väärin.");
        }
        const std::string password = textOf(body, "new");
        if (password.size() < MinPasswordLength || password.size() > 200)
            badRequest("Salasanassa pitää olla vähintään 8 merkkiä.");
        // The false ends the one-time state, so the next look at the session no longer asks for a
        // change.
        store.setTeacherPassword(
            t->id, platform::hashSecret(password, platform::HashCost::Password), false);
        return jsonAnswer(json::object());
    }

    // Classes and pupils.
    if (call.is("GET", {"classes"})) {
        json out = json::array();
        // The role check is part of the loop's range: call.teacher() throws before the store is
        // read. The lists of the log and of the pupil's own files do the same.
        for (const ClassSummary& c : store.classesOf(call.teacher().teacherId))
            out.push_back({{"code", c.code},
                           {"name", c.name},
                           {"pupils", c.pupils},
                           {"assignments", c.assignments}});
        return jsonAnswer(out);
    }
    if (call.is("POST", {"classes"})) {
        const Session& s = call.teacher();
        const std::string name = className(textOf(body, "name"));
        if (name.empty()) badRequest("Luokan nimessä saa olla 1–40 merkkiä.");
        // contains() comes first because operator[] on a const json requires the key to be there.
        // Without the field the class starts empty.
        const std::vector<std::string> names =
            pupilNames(body.contains("pupils") ? body["pupils"] : json::array());
        std::vector<std::string> words;
        // Hashed once, before the loop, so that another try with a new code does not repeat the
        // slow hashing of up to 100 words.
        const std::vector<NamedHash> hashed = withNewWords(names, words);
        // No class back means that the code was taken. After 20 such tries the exception below
        // becomes a 500.
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::optional<ClassInfo> c = store.addClass(s.teacherId, newClassCode(), name, hashed);
            if (!c) continue;
            // The one answer that shows these words; the store has only their hashes. Pairing them
            // relies on pupilsOf() listing the pupils of the new class in the order in which they
            // were given.
            return jsonAnswer({{"code", c->code},
                               {"name", c->name},
                               {"pupils", pupilsWithWords(store.pupilsOf(c->id), words)}},
                              201);
        }
        throw std::runtime_error("no free class code");
    }
    if (call.is("GET", {"classes", "*"})) {
        const ClassInfo c = ownClass(call.path[1]);
        json pupils = json::array();
        for (const Pupil& p : store.pupilsOf(c.id))
            pupils.push_back({{"id", p.id}, {"name", p.name}});
        json assignments = json::array();
        // false here, where names and titles are enough; the pupil's list below passes true, as it
        // sends the worlds and goals too.
        for (const Assignment& a : store.assignmentsOf(c.id, false))
            assignments.push_back({{"name", a.name}, {"title", a.title}});
        return jsonAnswer(
            {{"code", c.code}, {"name", c.name}, {"pupils", pupils}, {"assignments", assignments}});
    }
    if (call.is("DELETE", {"classes", "*"})) {
        // ownClass() runs first, as the argument, so another teacher's class is refused before
        // anything is removed.
        store.removeClass(ownClass(call.path[1]));
        return jsonAnswer(json::object());
    }
    if (call.is("POST", {"classes", "*", "pupils"})) {
        const ClassInfo c = ownClass(call.path[1]);
        const std::vector<std::string> names =
            pupilNames(body.contains("names") ? body["names"] : json());
        std::vector<std::string> words;
        // withNewWords() fills words while the argument is made, so they are ready for the answer.
        // A name that the class already has gives 409 for the whole list, and no words are shown.
        std::optional<std::vector<Pupil>> added = store.addPupils(c, withNewWords(names, words));
        if (!added) refuse(409, "conflict", "Luokassa on jo oppilas samalla nimellä.");
        return jsonAnswer({{"pupils", pupilsWithWords(*added, words)}}, 201);
    }
    if (call.is("POST", {"classes", "*", "words"})) {
        const ClassInfo c = ownClass(call.path[1]);
        // The list is read once and serves both the update and the answer. ids, words and hashes
        // grow in the same loop, so one position means the same pupil in all three. The new hashes
        // take the place of the old ones, and with them the old words stop working.
        const std::vector<Pupil> pupils = store.pupilsOf(c.id);
        std::vector<Id> ids;
        std::vector<std::string> words, hashes;
        for (const Pupil& p : pupils) {
            ids.push_back(p.id);
            words.push_back(newPupilWord());
            hashes.push_back(platform::hashSecret(words.back(), platform::HashCost::Word));
        }
        store.setWords(c, ids, hashes);
        return jsonAnswer({{"pupils", pupilsWithWords(pupils, words)}});
    }
    if (call.is("POST", {"pupils", "*", "word"})) {
        ClassInfo c;
        const Pupil p = ownPupil(call.path[1], c);
        const std::string word = newPupilWord();
        store.setWords(c, {p.id}, {platform::hashSecret(word, platform::HashCost::Word)});
        return jsonAnswer({{"id", p.id}, {"name", p.name}, {"word", word}});
    }
    if (call.is("DELETE", {"pupils", "*"})) {
        ClassInfo c;
        const Pupil p = ownPupil(call.path[1], c);
        store.removePupil(c, p);
        return jsonAnswer(json::object());
    }
    if (call.is("GET", {"pupils", "*", "data"})) {
        ClassInfo c;
        const Pupil p = ownPupil(call.path[1], c);
        json handIns = json::array();
        // The list gives the ids, and each try is then read whole with its program. One that has
        // been removed in between is left out; the files below are gathered in the same way.
        for (const HandIn& summary : store.handInsOf(p.id, std::nullopt))
            if (auto h = store.handIn(summary.id)) handIns.push_back(handInWhole(*h));
        json files = json::array();
        for (const StoredFile& f : store.filesOf(p.id))
            if (auto whole = store.file(p.id, f.name))
                files.push_back({{"name", whole->name},
                                 {"version", whole->version},
                                 {"time", whole->time},
                                 {"device", whole->device},
                                 {"data_b64", platform::base64Encode(whole->data)}});
        HttpResponse r = jsonAnswer({{"pupil", {{"id", p.id}, {"name", p.name}}},
                                     {"class", {{"code", c.code}, {"name", c.name}}},
                                     {"handins", handIns},
                                     {"files", files},
                                     {"kept",
                                      "Palvelin säilyttää oppilaasta vain nimen, "
                                      "kirjautumissanan tiivisteen, palautukset ja "
                                      "tiedostot."}});
        // Named by the pupil's id and not by the name, which may hold letters or quotes that do
        // not fit in a header.
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"oppilas-" +
                                                          std::to_string(p.id) + ".json\"");
        return r;
    }
    // A pupil's files as last synchronised from their devices.
    if (call.is("GET", {"pupils", "*", "files"})) {
        ClassInfo c;
        const Pupil p = ownPupil(call.path[1], c);
        json out = json::array();
        for (const StoredFile& f : store.filesOf(p.id))
            out.push_back({{"name", f.name},
                           {"version", f.version},
                           {"size", f.size},
                           {"time", f.time},
                           {"device", f.device}});
        return jsonAnswer(out);
    }
    if (call.is("GET", {"pupils", "*", "files", "*"})) {
        ClassInfo c;
        const Pupil p = ownPupil(call.path[1], c);
        // The name goes through the same tidying as when the pupil's device stored the file, so
        // both forms compare equal.
        std::optional<StoredFile> f = store.file(p.id, storedFileName(call.path[3]));
        if (!f) notFound();
        return jsonAnswer({{"name", f->name},
                           {"version", f->version},
                           {"time", f->time},
                           {"device", f->device},
                           {"data_b64", platform::base64Encode(f->data)}});
    }
    if (call.is("GET", {"pupils", "*", "handins"})) {
        ClassInfo c;
        const Pupil p = ownPupil(call.path[1], c);
        return jsonAnswer(handInList(store, c.id, p.id, request));
    }

    // Assignments.
    if (call.is("GET", {"lessons"})) {
        // Called only for its check: the lesson pack belongs to no class, but only teachers may
        // list it.
        call.teacher();
        json out = json::array();
        for (const Lesson& l : lessonsIn(settings.lessonsFolder))
            out.push_back({{"name", l.name}, {"title", l.title}});
        return jsonAnswer(out);
    }
    if (call.is("POST", {"classes", "*", "assignments"})) {
        const ClassInfo c = ownClass(call.path[1]);
        Assignment a;
        // An exercise comes either from the lesson pack by name or from the teacher's own world
        // and goal. In both cases the name must get through assignmentName() first; for a lesson
        // it goes on to readLesson() along with the folder.
        if (body.contains("lesson")) {
            a.name = assignmentName(textOf(body, "lesson"));
            if (a.name.empty() ||
                !readLesson(settings.lessonsFolder, a.name, a.world, a.goal, a.title))
                refuse(404, "not_found",
                       "Tehtäväkokoelmassa ei ole tehtävää " + textOf(body, "lesson") + ".");
        } else {
            a.name = assignmentName(textOf(body, "name"));
            if (a.name.empty())
                badRequest("Tehtävän nimessä saa olla 1–8 kirjainta, numeroa, _ tai -.");
            a.world = bytesOf(body, "world_b64", 64 * 1024);
            a.goal = bytesOf(body, "goal_b64", 64 * 1024);
            // checkWorld() returns the problem as text, empty when there is none, and gives the
            // world's title. The exercise takes the title of its starting world; the goal's is
            // read into this variable and dropped.
            std::string goalTitle;
            const std::string worldProblem = checkWorld(a.world, a.title);
            if (!worldProblem.empty()) badRequest("Maailma " + a.name + ".KAR: " + worldProblem);
            const std::string goalProblem = checkWorld(a.goal, goalTitle);
            if (!goalProblem.empty()) badRequest("Tavoite " + a.name + ".TAVOITE: " + goalProblem);
        }
        // The title is what the lists show, so an untitled world goes by the exercise's name.
        if (a.title.empty()) a.title = a.name;
        if (!store.addAssignment(c, a))
            refuse(409, "conflict", "Luokalla on jo tehtävä " + a.name + ".");
        return jsonAnswer({{"name", a.name}, {"title", a.title}}, 201);
    }
    if (call.is("DELETE", {"classes", "*", "assignments", "*"})) {
        const ClassInfo c = ownClass(call.path[1]);
        if (!store.removeAssignment(c, assignmentName(call.path[3]))) notFound();
        return jsonAnswer(json::object());
    }
    if (call.is("GET", {"assignments"})) {
        const Session& s = call.pupil();
        // The table covers the whole class; only this pupil's cells are kept, by exercise. An
        // exercise missing from the map has not been tried: count 0 gives "none", while 3 tries
        // give "solved" or "tried" depending on the cell.
        std::map<Id, std::pair<std::int64_t, bool>> tries;
        for (const TableCell& cell : store.tableOf(s.classId))
            if (cell.pupilId == s.pupilId) tries[cell.assignmentId] = {cell.tries, cell.solved};
        json out = json::array();
        for (const Assignment& a : store.assignmentsOf(s.classId, true)) {
            const auto t = tries.find(a.id);
            const std::int64_t count = t == tries.end() ? 0 : t->second.first;
            out.push_back({{"name", a.name},
                           {"title", a.title},
                           {"world_b64", platform::base64Encode(a.world)},
                           {"goal_b64", platform::base64Encode(a.goal)},
                           {"state", count == 0         ? "none"
                                     : t->second.second ? "solved"
                                                        : "tried"},
                           {"tries", count}});
        }
        return jsonAnswer(out);
    }

    // Hand-ins.
    if (call.is("POST", {"handins"})) {
        const Session& s = call.pupil();
        const std::string program = bytesOf(body, "program_b64", MaxProgramBytes);
        std::optional<Assignment> a =
            store.assignment(s.classId, assignmentName(textOf(body, "assignment")));
        if (!a) refuse(404, "not_found", "Luokalla ei ole tätä tehtävää.");
        // Taken only after the program and the exercise have proved usable, so a request refused
        // for those does not use up the pupil's allowance.
        if (std::int64_t wait = handInsPerPupil.take(std::to_string(s.pupilId), now))
            refuse(429, "too_many", "Liian monta palautusta peräkkäin. Odota hetki.", wait);
        {
            // One grading at a time for each pupil: insert() tells by second whether the pupil was
            // already in the set. The lock covers only the set and not the grading, so other
            // pupils' programs are graded meanwhile.
            std::lock_guard lock(gradingMutex);
            if (!pupilsBeingGraded.insert(s.pupilId).second)
                refuse(429, "too_many", "Edellistä palautusta tarkistetaan vielä.", 1);
        }
        // Takes the pupil out of the set however the endpoint is left, also by a refusal or an
        // exception; otherwise the pupil could not hand in again. It must be made only after the
        // insert succeeded: a second request turned away above must not remove the mark of the
        // first.
        struct Done {
            Api& api;
            Id pupil;
            ~Done() {
                std::lock_guard lock(api.gradingMutex);
                api.pupilsBeingGraded.erase(pupil);
            }
        } done{*this, s.pupilId};
        std::string file = textOf(body, "file");
        if (file.size() > 100) file.resize(100);
        // Gives either a result or the reason why there is none. The latter is not the pupil's
        // doing, so no try is recorded and the answer is 503 with a wait of 5 seconds.
        const auto graded = grading.grade({a->world, a->goal, program, file});
        if (const auto* why = std::get_if<Grading::NotGraded>(&graded))
            refuse(503, "unavailable",
                   *why == Grading::NotGraded::Busy
                       ? "Ohjelmaa ei voitu tarkistaa juuri nyt: tarkistajat ovat varattuja. "
                         "Yritä hetken kuluttua uudelleen."
                       : "Ohjelmaa ei voitu tarkistaa palvelimen häiriön vuoksi. Lähetä se "
                         "hetken kuluttua uudelleen.",
                   5);
        const GradeResult* g = &std::get<GradeResult>(graded);
        HandIn h;
        h.pupilId = s.pupilId;
        h.assignmentId = a->id;
        h.time = timeNow();
        h.file = file;
        h.program = program;
        h.solved = g->solved;
        h.verdict = g->verdict;
        h.message = g->message;
        h.differences = g->differences;
        h.steps = g->steps;
        h.status = g->status;
        // Stored before the answer is made, so a 201 means that the try was kept; a database
        // failure leaves through handle() as an error.
        store.addHandIn(s.classId, h);
        return jsonAnswer({{"id", h.id},
                           {"time", h.time},
                           {"solved", h.solved},
                           {"verdict", h.verdict},
                           {"message", h.message},
                           {"differences", h.differences},
                           {"steps", h.steps},
                           {"status", h.status}},
                          201);
    }
    if (call.is("GET", {"handins"})) {
        const Session& s = call.pupil();
        return jsonAnswer(handInList(store, s.classId, s.pupilId, request));
    }
    if (call.is("GET", {"handins", "*"})) {
        // Open to both roles, each with its own test of ownership. Somebody else's try gives 404
        // like an unknown id, so trying out numbers does not show which exist.
        const Session& s = call.signedIn();
        std::optional<Id> id = idOf(call.path[1]);
        std::optional<HandIn> h = id ? store.handIn(*id) : std::nullopt;
        if (!h) notFound();
        if (s.role == Role::Pupil) {
            if (h->pupilId != s.pupilId) notFound();
        } else {
            std::optional<Pupil> p = store.pupil(h->pupilId);
            std::optional<ClassInfo> c = p ? store.classWithId(p->classId) : std::nullopt;
            if (!c || c->teacherId != s.teacherId) notFound();
        }
        return jsonAnswer(handInWhole(*h));
    }

    // The teacher's view of the class.
    if (call.is("GET", {"classes", "*", "table"})) {
        const ClassInfo c = ownClass(call.path[1]);
        // The page sends back the version it last saw: with since=v12 and the class still at 12,
        // the answer is an empty 304 and the table is not built. This holds only as long as the
        // store raises the version at each change that shows in the table.
        const std::string version = "v" + std::to_string(c.version);
        if (request.parameter("since") == version) {
            HttpResponse r;
            r.status = 304;
            r.headers.emplace_back("ETag", "\"" + version + "\"");
            return r;
        }
        return jsonAnswer(classTable(store, c));
    }
    if (call.is("GET", {"classes", "*", "export.csv"})) {
        const ClassInfo c = ownClass(call.path[1]);
        const bool excel = request.parameter("format") == "excel";
        HttpResponse r;
        r.contentType = "text/csv; charset=utf-8";
        r.body = classCsv(store, c, excel);
        // The class's code names the file, not its name, which is the teacher's own text and may
        // not fit in a header.
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + c.code +
                                                          (excel ? "-excel" : "") + ".csv\"");
        return r;
    }
    if (call.is("GET", {"classes", "*", "programs.zip"})) {
        const ClassInfo c = ownClass(call.path[1]);
        HttpResponse r;
        r.contentType = "application/zip";
        r.body = classZip(store, c);
        r.headers.emplace_back("Content-Disposition",
                               "attachment; filename=\"" + c.code + "-ohjelmat.zip\"");
        return r;
    }
    if (call.is("GET", {"log"})) {
        json out = json::array();
        for (const LogEntry& e : store.logOf(call.teacher().teacherId))
            out.push_back({{"time", e.time}, {"what", e.what}});
        return jsonAnswer(out);
    }

    // The pupil's own files.
    if (call.is("GET", {"files"})) {
        json out = json::array();
        for (const StoredFile& f : store.filesOf(call.pupil().pupilId))
            out.push_back({{"name", f.name},
                           {"version", f.version},
                           {"size", f.size},
                           {"time", f.time},
                           {"device", f.device}});
        return jsonAnswer(out);
    }
    if (call.is("GET", {"files", "*"}) || call.is("PUT", {"files", "*"}) ||
        call.is("DELETE", {"files", "*"})) {
        const Session& s = call.pupil();
        const std::string name = storedFileName(call.path[1]);
        // Checked before the method is looked at, so reading, writing and deleting all accept the
        // same names.
        if (name.empty()) badRequest("Tiedoston nimi ei kelpaa.");
        if (request.method == "GET") {
            std::optional<StoredFile> f = store.file(s.pupilId, name);
            if (!f) notFound();
            return jsonAnswer({{"name", f->name},
                               {"version", f->version},
                               {"time", f->time},
                               {"device", f->device},
                               {"data_b64", platform::base64Encode(f->data)}});
        }
        if (request.method == "DELETE") {
            // base is the version this device last saw. When another device has written since, say
            // version 4 over a base of 3, nothing is removed, and the 409 carries the store's
            // version. The base must be given, so a device cannot delete a file without saying
            // what it knows of it.
            const std::optional<Id> base = idOf(request.parameter("base"));
            if (!base) badRequest("Poistosta puuttuu versio (base).");
            const Store::FileWrite w = store.removeFile(s.pupilId, name, *base);
            if (!w.written)
                return jsonAnswer({{"error", "conflict"},
                                   {"message", "Tiedosto on muuttunut toisella laitteella."},
                                   {"version", w.version}},
                                  409);
            return jsonAnswer(json::object());
        }
        const std::string data = bytesOf(body, "data_b64", MaxFileBytes);
        // The name is tried with 99, the highest number the loop below can give, so that a device
        // name accepted here also fits with the smaller numbers. One that does not fit is
        // replaced, and the write goes on.
        std::string device = className(textOf(body, "device"));
        // The device's name goes into a copy's name, which must be a name the page can keep.
        if (device.empty() || storedFileName(conflictCopyName(name, device, 99)).empty())
            device = "tuntematon";
        // 0, also when the field is missing, stands for a file that the device does not know to be
        // on the server.
        const std::int64_t base = body.value("base", std::int64_t{0});
        // Only a name new to the server counts against the limit; a pupil who has 500 files can
        // still save changes to them.
        if (!store.file(s.pupilId, name) && store.filesOf(s.pupilId).size() >= MaxFilesPerPupil)
            refuse(413, "too_many_files",
                   "Palvelimella on jo " + std::to_string(MaxFilesPerPupil) +
                       " tiedostoasi, enempää ei mahdu: poista ensin jokin tiedosto.");
        // Written only when base fits the version in the store; otherwise the stored file stays as
        // it is and the copies below are tried.
        Store::FileWrite w = store.writeFile(s.pupilId, name, base, device, data);
        if (w.written) return jsonAnswer({{"version", w.version}});
        // Both are kept: this device's version under a name of its own.
        for (int n = 1; n < 100; ++n) {
            const std::string copy = conflictCopyName(name, device, n);
            // Base 0 makes this a new file, so a copy left by an earlier conflict is not
            // overwritten: the write fails and the next number is tried. The answer is 409
            // although the data was saved, since the device must learn that its text now has
            // another name. copy_version belongs to the copy, version to the original file.
            Store::FileWrite kept = store.writeFile(s.pupilId, copy, 0, device, data);
            if (kept.written)
                return jsonAnswer({{"error", "conflict"},
                                   {"message",
                                    "Tiedostoa oli muutettu toisella laitteella: "
                                    "tämän laitteen versio tallennettiin nimellä " +
                                        copy + "."},
                                   {"copy", copy},
                                   {"copy_version", kept.version},
                                   {"version", w.version}},
                                  409);
        }
        // Reached when all 99 copy names were taken; this device's text has then not been stored.
        refuse(409, "conflict", "Tiedostoa oli muutettu toisella laitteella.");
    }
    // No endpoint matched the method and the path. As notFound() does not return, the function
    // needs no return value here.
    notFound();
}

}  // namespace server
