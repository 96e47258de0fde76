#pragma once
// Worlds for tests that write world files: the empty default world and a world's file bytes.
// Header only: the support library stands on the platform alone, and every test that uses
// these links the world model anyway.

#include <cstring>
#include <string>

#include "world/world.h"

namespace testing_support {

inline world::World emptyWorld() {
    world::World w{};
    world::clearWorld(w);
    return w;
}

// Exactly what a world file holds.
inline std::string worldBytes(const world::World& w) {
    std::string bytes(sizeof w, '\0');
    std::memcpy(bytes.data(), &w, sizeof w);
    return bytes;
}

}  // namespace testing_support
