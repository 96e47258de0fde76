/*
 * Wraps libsodium for hashing, random tokens, digests, comparison and base64. Hashing and
 * verifying first take a HashMemory turn, which blocks the calling thread until the memory they
 * need fits in a budget shared by the whole process. The other functions wait for nothing and
 * share no state of this code.
 */
#include "platform/secrets.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace platform {

namespace {

struct Cost {
    unsigned long long ops;
    std::size_t memory;
};

Cost costOf(HashCost cost) {
    if (cost == HashCost::Password)
        return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    // Two passes over 8 MiB, so twelve words fit in the budget of 96 MiB at once.
    return {2, 8u << 20};
}

// Each hash takes its memory for its duration: a class signing in at once would take 30 times
// a word's. Hashes wait for their turn instead, so that the server's memory stays bounded.
constexpr std::size_t HashMemoryBudget = 96u << 20;

class HashMemory {
  public:
    // The request is cut to the budget: a larger one could never be met and would wait for ever.
    // At the full budget a hash waits until no other is running.
    explicit HashMemory(std::size_t bytes) : taken(std::min(bytes, HashMemoryBudget)) {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return inUse + taken <= HashMemoryBudget; });
        inUse += taken;
    }
    ~HashMemory() {
        {
            std::lock_guard lock(mutex);
            inUse -= taken;
        }
        // Waiters need different amounts, so all are woken: a single one woken might still not fit
        // while another would.
        freed.notify_all();
    }
    HashMemory(const HashMemory&) = delete;
    HashMemory& operator=(const HashMemory&) = delete;

  private:
    std::size_t taken;
    static inline std::mutex mutex;
    static inline std::condition_variable freed;
    static inline std::size_t inUse = 0;
};

// The memory a stored hash's verification takes: its "m=" field, in KiB.
std::size_t memoryOf(const std::string& hash) {
    // In "$argon2id$v=19$m=8192,t=2,p=1$..." the number after "$m=" is 8192, which gives 8 MiB. A
    // string without the field counts as the whole budget.
    const std::size_t at = hash.find("$m=");
    if (at == std::string::npos) return HashMemoryBudget;
    return static_cast<std::size_t>(std::strtoull(hash.c_str() + at + 3, nullptr, 10)) * 1024;
}

}  // namespace

bool initialiseSecrets() { return sodium_init() >= 0; }

std::string hashSecret(std::string_view secret, HashCost cost) {
    const Cost c = costOf(cost);
    // Held until the function returns, so the memory stays counted while libsodium uses it.
    const HashMemory turn(c.memory);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), c.ops, c.memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::bad_alloc();
    return out;
}

bool verifySecret(std::string_view secret, const std::string& hash) {
    const HashMemory turn(memoryOf(hash));
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::string randomToken(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // The encoded length counts the closing zero byte: 32 random bytes need 44, and the resize
    // below leaves 43 characters.
    std::string out(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
}

std::uint32_t randomBelow(std::uint32_t bound) { return randombytes_uniform(bound); }

// Unkeyed, so the same token gives the same digest each time and a stored digest can be looked up
// by it.
std::string tokenDigest(std::string_view token) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool sameSecret(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both sides, so unequal lengths are settled here.
    if (a.size() != b.size()) return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64Encode(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.find('\0'));
    return out;
}

bool base64Decode(std::string_view text, std::string& bytes) {
    // Room for three bytes per full group of four characters, and three more for a shorter last
    // group.
    bytes.assign(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // "TQ" has no padding and a length that is no multiple of four, so it is read as unpadded;
    // "TQ==" and "TWFu" both suit the padded variant.
    const int variant = text.find('=') == std::string_view::npos && text.size() % 4 != 0
                            ? sodium_base64_VARIANT_ORIGINAL_NO_PADDING
                            : sodium_base64_VARIANT_ORIGINAL;
    // Given an end pointer, the decoder stops at a foreign character without failing, so end must
    // also have reached the end of the text. On false, bytes has already been overwritten.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end, variant) != 0 ||
        end != text.data() + text.size())
        return false;
    bytes.resize(length);
    return true;
}

}  // namespace platform
