#pragma once
// The class server's JSON API under /api/: who may do what (a pupil only their own work, a
// teacher only their own classes), protection against cross-site requests on every change,
// limits on guessing and on request rates, and the answers in the shape the pages expect.
// Nothing here logs a password, a word or a token.

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "platform/http_service.h"
#include "server/handin_grading.h"
#include "server/sign_in_limits.h"
#include "server/store.h"

namespace server {

struct ApiSettings {
    std::string lessonsFolder;
    // A session's life in seconds: a school day.
    std::int64_t sessionSeconds = 12 * 3600;
    // Requests per address per minute: a class behind one address shares it.
    double requestsPerMinute = 6000;
};

class Api {
  public:
    Api(Store& store, Grading& grading, ApiSettings settings);
    platform::HttpResponse handle(const platform::HttpRequest& request);

  private:
    struct Call;
    platform::HttpResponse route(Call& call);

    Store& store;
    Grading& grading;
    ApiSettings settings;
    GrowingDelays accountFailures{5, std::chrono::minutes(15)};
    GrowingDelays addressFailures{50, std::chrono::minutes(15)};
    RateLimit lookups{120, std::chrono::seconds(60)};
    RateLimit requests;
    RateLimit handInsPerPupil{30, std::chrono::seconds(60)};
    std::mutex gradingMutex;
    std::set<Id> pupilsBeingGraded;
};

// The headers every answer carries, files and errors alike.
platform::HttpHeaders securityHeaders();

}  // namespace server
