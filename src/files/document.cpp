#include "files/document.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/disk_error.h"
#include "files/file_dialog.h"
#include "platform/emergency_file.h"
#include "platform/file_system.h"
#include "ui/boxes.h"

namespace files {

using platform::operator""_cp;

namespace {

const platform::Text YesNo = "(K/E)?"_cp;

// A box line holds 80 characters; of a longer path its end tells the most.
platform::Text boxLine(const std::string& utf8) {
    platform::Text line = platform::utf8ToCp437(utf8);
    constexpr std::size_t Width = 80;
    if (line.size() > Width) line = "..." + line.substr(line.size() - (Width - 3));
    return line;
}

// The file the work came from or went to last; a name without a file of its own is saved
// under the default name in the current directory.
std::string copyBase(const Document& document) {
    std::string path;
    if (!document.sourceName.empty() && platform::osPathOf(document.sourceName, path)) return path;
    return document.words.copyDefault;
}

// The line for the user: where the copy went, or that it could not go, and every place that
// refused it and why.
std::string report(const char* what, const platform::EmergencyCopy& copy) {
    std::string refusals;
    for (const platform::RefusedCopy& refused : copy.refused)
        refusals +=
            (refusals.empty() ? "" : "; ") + refused.path + ": " + std::strerror(refused.error);
    std::string line = "Karel: " + std::string(what);
    if (copy.written.empty())
        line += " ei voitu tallentaa: " + refusals;
    else if (refusals.empty())
        line += " tallennettiin tiedostoon " + copy.written;
    else
        line +=
            " tallennettiin tiedostoon " + copy.written + " (ei voitu tallentaa: " + refusals + ")";
    return line;
}

// The name as a box shows it: a name too long for the line keeps its end, as a path does.
platform::Text nameInLine(const platform::Text& name, std::size_t room) {
    if (name.size() <= room) return name;
    return "..." + name.substr(name.size() - (room - 3));
}

// Saving under name would replace a file the work did not come from: another exercise's
// program or world, one key away in a prefilled dialog. The work's own file is replaced
// without a word, as it always was, and the file of a cut load has a question of its own.
bool replacesAnotherFile(const Document& document, const platform::Text& name) {
    auto is = [&](const platform::Text& other) {
        return !other.empty() && platform::sameFile(name, other);
    };
    const bool exists = platform::sameFile(name, name);  // only an existing file is itself
    return exists && !is(document.sourceName) && !is(document.cutFileName);
}

// True when the name may be written: it is new, the work's own file, or the user said K.
bool mayReplace(Document& document, const platform::Text& name) {
    if (!replacesAnotherFile(document, name)) return true;
    const platform::Text before = "Tiedosto "_cp;
    const platform::Text after = " on jo olemassa."_cp;
    const std::size_t room = 80 - before.size() - after.size();
    return ui::askYesNo(document.screen, before + nameInLine(name, room) + after,
                        "Korvataanko se"_cp, YesNo);
}

// Names each backup a cut save of the file left, but those in announced, which gets them.
void announceBackups(ui::Screen& screen, const std::vector<std::string>& backups,
                     std::vector<std::string>* announced) {
    for (const std::string& backup : backups) {
        if (announced != nullptr) {
            if (std::find(announced->begin(), announced->end(), backup) != announced->end())
                continue;
            announced->push_back(backup);
        }
        ui::showInfo(screen, "Keskeytyneen tallennuksen varmuuskopio:"_cp, boxLine(backup),
                     platform::Text());
    }
}

}  // namespace

bool writeFile(ui::Screen& screen, const platform::Text& name, const std::string& bytes,
               platform::FileStamp* stamp, std::vector<std::string>* announced) {
    const platform::WriteResult written = platform::writeWholeFile(name, bytes);
    const bool failed = reportDiskError(screen, written.error);
    announceBackups(screen, written.leftoverBackups, announced);
    if (failed) {
        if (!written.keptBackup.empty())
            ui::showInfo(screen, "Tiedoston vanha sisältö jäi varmuuskopioon:"_cp,
                         boxLine(written.keptBackup), platform::Text());
        return false;
    }
    if (stamp != nullptr) *stamp = written.stamp;
    return true;
}

void saveCommand(Document& document) {
    // E to "Korvataanko se" goes back to the dialog, where another name can be chosen.
    do {
        if (!chooseFile(document.screen, document.words.saveTitle, document.pattern,
                        document.fileName))
            return;
    } while (!mayReplace(document, document.fileName));
    if (!document.cutFileName.empty() &&
        platform::sameFile(document.fileName, document.cutFileName) &&
        !ui::askYesNo(document.screen, "Tiedosto lyheni latauksessa."_cp, "Tallennetaanko silti"_cp,
                      YesNo))
        return;
    // Another Karel or an editor has written the file since: E keeps what it wrote.
    if (platform::changedOnDisk(document.sourceStamp, document.fileName) &&
        !ui::askYesNo(document.screen, "Toinen ohjelma on muuttanut tiedostoa levyllä."_cp,
                      "Tallennetaanko silti"_cp, YesNo))
        return;
    platform::FileStamp written;
    if (!writeFile(document.screen, document.fileName, document.fileBytes(), &written,
                   &document.announcedBackups))
        return;
    document.modified = false;
    document.sourceName = document.fileName;
    document.sourceStamp = written;
    document.wasSaved();
    // Asked again after the write: the file may exist only now.
    if (!document.cutFileName.empty() &&
        platform::sameFile(document.fileName, document.cutFileName))
        document.cutFileName.clear();
}

bool askToSave(Document& document) {
    if (!document.modified) return false;
    if (!ui::askYesNo(document.screen, document.words.unsavedLine1, document.words.unsavedLine2,
                      YesNo))
        return false;
    saveCommand(document);
    return document.modified;
}

void clearCommand(Document& document) {
    const DocumentWords& words = document.words;
    if (!ui::askYesNo(document.screen, words.clearLine1, words.clearLine2, words.clearLine3))
        return;
    if (askToSave(document)) return;
    document.clearWork();
    document.cutFileName.clear();
    document.modified = false;
    document.showCleared();
}

void loadCommand(Document& document) {
    if (!chooseFile(document.screen, document.words.loadTitle, document.pattern, document.fileName))
        return;
    if (askToSave(document)) return;
    document.cutFileName.clear();
    platform::FileStamp stamp;
    bool read = false;
    try {
        read = document.read(document.fileName, stamp);
    } catch (const std::bad_alloc&) {
        ui::showError(document.screen, "Muisti ei riitä tiedoston lataamiseen."_cp);
        return;
    }
    if (!read) {
        if (!document.failedReadChangesWork()) return;
        // The remains of a failed load are not the file: a copy must not be named after it,
        // and the user decides whether to keep them.
        document.sourceName.clear();
        document.sourceStamp = platform::FileStamp{};
        clearCommand(document);
        document.modified = false;
        document.showLoaded();
        return;
    }
    document.sourceName = document.fileName;
    document.sourceStamp = stamp;
    // The file may be what a cut save left half written; its old content is in the backup.
    const std::vector<std::string> backups = platform::leftoverBackupsOf(stamp);
    announceBackups(document.screen, backups, nullptr);
    for (const std::string& backup : backups)
        if (std::find(document.announcedBackups.begin(), document.announcedBackups.end(), backup) ==
            document.announcedBackups.end())
            document.announcedBackups.push_back(backup);
    if (document.readWasCut()) {
        document.cutFileName = document.fileName;
        ui::showInfo(document.screen, "Tiedosto oli liian suuri:"_cp,
                     "vain 999 ensimmäistä riviä ja 80 merkkiä riviltä luettiin."_cp,
                     platform::Text());
    }
    document.modified = false;
    document.showLoaded();
}

std::optional<std::string> saveEmergencyCopy(const Document& document,
                                             const std::vector<std::string>& fallbacks) {
    if (!document.modified) return std::nullopt;
    return report(
        document.words.copyWhat,
        platform::writeEmergencyCopy(copyBase(document), document.fileBytes(), fallbacks));
}

}  // namespace files
