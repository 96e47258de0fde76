/*
 * Creates teacher accounts and a demo class ready for use. Passwords and pupils' words are
 * generated here and passed to the store only as hashes, so the returned struct is the caller's
 * one chance to show them. makeDemoClass() gets its teacher through addOrResetTeacher() and reuses
 * a demo class that is already there.
 */
#include "server/accounts.h"

#include <stdexcept>

#include "platform/secrets.h"
#include "server/lessons.h"
#include "server/sign_in_words.h"

namespace server {

TeacherPassword addOrResetTeacher(Store& store, const std::string& name) {
    TeacherPassword t;
    t.password = newTeacherPassword();
    const std::string hash = platform::hashSecret(t.password, platform::HashCost::Password);
    // A failed add leads to a lookup of the name; only when that finds nothing either is it an
    // error.
    if (store.addTeacher(name, hash)) {
        t.added = true;
    } else if (std::optional<TeacherAccount> there = store.teacherNamed(name)) {
        store.setTeacherPassword(there->id, hash, true);
    } else {
        throw std::runtime_error("the teacher could not be added");
    }
    return t;
}

DemoClass makeDemoClass(Store& store, const std::string& lessonsFolder) {
    DemoClass demo;
    demo.teacher = "Opettaja";
    demo.name = "Demoluokka";
    demo.password = addOrResetTeacher(store, demo.teacher).password;
    const TeacherAccount teacher = *store.teacherNamed(demo.teacher);
    std::optional<ClassInfo> c;
    for (const ClassSummary& s : store.classesOf(teacher.id))
        if (s.name == demo.name) c = store.classWithCode(s.code);
    const std::vector<std::string> names = {"Aino K", "Eero L", "Sanna M"};
    if (!c) {
        std::vector<NamedHash> pupils;
        for (const std::string& n : names) pupils.push_back({n, ""});
        // No class back means that the code was not free, so another is tried, 20 at most.
        for (int attempt = 0; !c && attempt < 20; ++attempt)
            c = store.addClass(teacher.id, newClassCode(), demo.name, pupils);
        if (!c) throw std::runtime_error("no free class code");
    }
    std::vector<Id> ids;
    std::vector<std::string> hashes;
    for (const Pupil& p : store.pupilsOf(c->id)) {
        const std::string word = newPupilWord();
        ids.push_back(p.id);
        hashes.push_back(platform::hashSecret(word, platform::HashCost::Word));
        demo.pupilsAndWords.emplace_back(p.name, word);
    }
    // ids[i] and hashes[i] belong to the same pupil.
    store.setWords(*c, ids, hashes);
    for (const Lesson& l : lessonsIn(lessonsFolder)) {
        Assignment a;
        a.name = l.name;
        if (readLesson(lessonsFolder, l.name, a.world, a.goal, a.title)) {
            if (a.title.empty()) a.title = a.name;
            store.addAssignment(*c, a);
        }
    }
    // Counted from the store, so lessons added by an earlier call are included.
    demo.assignments = store.assignmentsOf(c->id, false).size();
    demo.code = c->code;
    return demo;
}

}  // namespace server
