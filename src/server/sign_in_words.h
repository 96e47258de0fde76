#pragma once
// What a class's people type to sign in, drawn at random: a pupil's word ("kala-puu-42": two
// short Finnish words any pupil can spell and two digits), a class's code ("K7Q4M2": no letters
// that are taken for digits), a teacher's one-time password. And the rules for the names
// that teachers give.

#include <string>
#include <string_view>

namespace server {

std::string newPupilWord();
std::string newClassCode();
std::string newTeacherPassword();

// The name tidied (spaces at the ends dropped, runs of spaces made one), or "" when it cannot
// be a pupil's or a class's name: 1 to 40 characters of UTF-8, no control characters, and for
// a pupil at least one letter.
std::string pupilName(std::string_view text);
std::string className(std::string_view text);
// An assignment's name as a file name without its extension: 1 to 8 of A-Z, 0-9, "_" and "-",
// made upper case; "" when it cannot be one.
std::string assignmentName(std::string_view text);
// A class code as typed (case aside, spaces dropped).
std::string classCode(std::string_view text);

}  // namespace server
