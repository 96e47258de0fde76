/*
 * Two limiters that keep a record per key in a map behind a mutex and take the time from the
 * caller. In GrowingDelays, waitFor only tells the wait, so the caller must report each outcome
 * with failed or succeeded; RateLimit asks and counts in one call. Both sweep stale keys only once
 * the map holds ManyKeys.
 */
#include "server/sign_in_limits.h"

#include <algorithm>
#include <cmath>

namespace server {

namespace {

// A key that has been quiet this long starts afresh; more keys than this and the quiet ones go.
constexpr auto ForgetAfter = std::chrono::hours(1);
constexpr std::size_t ManyKeys = 100'000;

std::int64_t wholeSeconds(Clock::duration d) {
    // Rounds up and never goes below 1, so a wait still running is not reported as 0, which means
    // go ahead.
    return std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::seconds>(d).count());
}

}  // namespace

void GrowingDelays::forgetOld(Clock::time_point now) {
    if (records.size() < ManyKeys) return;
    std::erase_if(records, [&](const auto& r) { return now - r.second.last > ForgetAfter; });
}

std::int64_t GrowingDelays::waitFor(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex);
    auto found = records.find(key);
    if (found == records.end()) return 0;
    if (now - found->second.last > ForgetAfter) {
        records.erase(found);
        return 0;
    }
    return now >= found->second.allowedAt ? 0 : wholeSeconds(found->second.allowedAt - now);
}

void GrowingDelays::failed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex);
    forgetOld(now);
    Record& r = records[key];
    if (r.failures > 0 && now - r.last > ForgetAfter) r = Record{};
    ++r.failures;
    r.last = now;
    const int over = r.failures - free;
    if (over > 0) {
        // With 3 free failures the 4th costs 1 second, the 5th 2, the 6th 4, up to longest;
        // stopping the shift at 20 keeps it from overflowing.
        const auto wait = std::min<std::chrono::seconds>(
            longest, std::chrono::seconds(std::int64_t{1} << std::min(over - 1, 20)));
        r.allowedAt = now + wait;
    }
}

void GrowingDelays::succeeded(const std::string& key) {
    std::lock_guard lock(mutex);
    records.erase(key);
}

std::int64_t RateLimit::take(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex);
    // A bucket idle for longer than per would be full again, so dropping it changes no answer.
    if (buckets.size() >= ManyKeys)
        std::erase_if(buckets, [&](const auto& b) { return now - b.second.filled > per; });
    auto [at, made] = buckets.try_emplace(key, Bucket{capacity, now});
    Bucket& b = at->second;
    const double elapsed = std::chrono::duration<double>(now - b.filled).count();
    // With 30 per 60 seconds, half a token returns each second, so an empty bucket means a wait of
    // 2 seconds.
    b.tokens = std::min(capacity, b.tokens + elapsed * capacity / static_cast<double>(per.count()));
    b.filled = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    const double seconds = (1 - b.tokens) * static_cast<double>(per.count()) / capacity;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds)));
}

}  // namespace server
