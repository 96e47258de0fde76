#pragma once
// What the operator does from the command line: a teacher added (or given a new one-time
// password when the name is there), and the demo class with the whole lesson pack.

#include <string>
#include <vector>

#include "server/store.h"

namespace server {

struct TeacherPassword {
    bool added = false;  // false: the teacher was there and got a new password
    std::string password;
};
TeacherPassword addOrResetTeacher(Store& store, const std::string& name);

struct DemoClass {
    std::string teacher, password;
    std::string code, name;
    std::vector<std::pair<std::string, std::string>> pupilsAndWords;
    std::size_t assignments = 0;
};
// The teacher "Opettaja" with a new one-time password and the class "Demoluokka" with three
// pupils (new words each time) and every lesson of the folder.
DemoClass makeDemoClass(Store& store, const std::string& lessonsFolder);

}  // namespace server
