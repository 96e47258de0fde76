#pragma once
// Whether two runs of bytes are equal, as fast as the platform compares them: the C library's
// memcmp natively; in the page, whose C library compares byte by byte, eight bytes at a time in
// four chains side by side.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

inline bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
#ifdef __EMSCRIPTEN__
    std::uint64_t differ[4] = {};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + i + 8 * lane, 8);
            std::memcpy(&y, b + i + 8 * lane, 8);
            differ[lane] |= x ^ y;
        }
    }
    for (; i < size; ++i) differ[0] |= a[i] ^ b[i];
    return (differ[0] | differ[1] | differ[2] | differ[3]) == 0;
#else
    return std::memcmp(a, b, size) == 0;
#endif
}

}  // namespace platform
