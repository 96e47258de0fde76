#pragma once
// Passwords, sign-in words and session tokens (libsodium): only Argon2id hashes of passwords
// and words are kept, tokens are random and kept as hashes too, and every comparison of a
// secret takes the same time whatever the bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// How much a hash costs: a teacher's password the most; a pupil's word less, as a class of 30
// gets its words at once and the sign-in limits stand in for the rest.
enum class HashCost : std::uint8_t { Password, Word };

// Must be called once before any other function here (and before threads start); false when
// the library cannot be used.
bool initialiseSecrets();

// The hash in Argon2id's own string form (salt and cost inside); throws std::bad_alloc when
// there is no memory for it.
std::string hashSecret(std::string_view secret, HashCost cost);
bool verifySecret(std::string_view secret, const std::string& hash);

// count random bytes as base64url without padding.
std::string randomToken(std::size_t bytes);
// A random number below bound, every value as likely.
std::uint32_t randomBelow(std::uint32_t bound);
// A short fingerprint (hex) of a token, to store it without storing the token itself.
std::string tokenDigest(std::string_view token);
bool sameSecret(std::string_view a, std::string_view b);

std::string base64Encode(std::string_view bytes);
// false for text that is not base64 (standard alphabet, padding optional).
bool base64Decode(std::string_view text, std::string& bytes);

}  // namespace platform
