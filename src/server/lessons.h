#pragma once
// The tasks a teacher can give a class: the lesson pack's worlds that have a goal beside them,
// and a teacher's own world and goal, read with the same world reader as Karel itself.

#include <string>
#include <vector>

#include "world/world.h"

namespace server {

struct Lesson {
    std::string name;   // the world file's name without its extension: "01SEINA"
    std::string title;  // the world's first task line (UTF-8), or the name when it has none
};

// Sorted by name.
std::vector<Lesson> lessonsIn(const std::string& folder);
// A lesson's world and goal files; false when the folder has no such lesson.
bool readLesson(const std::string& folder, const std::string& name, std::string& world,
                std::string& goal, std::string& title);

// "" when Karel reads the bytes as a world (its title then set), else the reason in Finnish.
std::string checkWorld(const std::string& bytes, std::string& title);

std::string titleOf(const world::World& w);

}  // namespace server
