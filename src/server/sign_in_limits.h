#pragma once
// Limits on guessing: failed sign-ins counted per account and per address, each failure past
// the first few making the next try wait twice as long; and a plain rate for the lookups that
// need no sign-in. Kept in the memory of one server process (a restart forgets them).

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

using Clock = std::chrono::steady_clock;

class GrowingDelays {
  public:
    // freeFailures: failures that cost no wait; maxWait: the longest wait.
    GrowingDelays(int freeFailures, std::chrono::seconds maxWait)
        : free(freeFailures), longest(maxWait) {}
    // Whole seconds to wait before key may try again; 0 when it may now.
    std::int64_t waitFor(const std::string& key, Clock::time_point now);
    void failed(const std::string& key, Clock::time_point now);
    void succeeded(const std::string& key);

  private:
    struct Record {
        int failures = 0;
        Clock::time_point last, allowedAt;
    };
    void forgetOld(Clock::time_point now);
    int free;
    std::chrono::seconds longest;
    std::mutex mutex;
    std::unordered_map<std::string, Record> records;
};

// At most count requests per key in any period (a token bucket refilled evenly).
class RateLimit {
  public:
    RateLimit(double count, std::chrono::seconds period) : capacity(count), per(period) {}
    // 0 when the request may go now (and it is counted), else whole seconds to wait.
    std::int64_t take(const std::string& key, Clock::time_point now);

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
    };
    double capacity;
    std::chrono::seconds per;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

}  // namespace server
