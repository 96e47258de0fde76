#include "files/document.h"

#include <cstring>

#include "files/disk_error.h"
#include "files/file_dialog.h"
#include "platform/console.h"
#include "platform/emergency_file.h"
#include "platform/file_system.h"
#include "ui/boxes.h"

namespace files {

using platform::operator""_cp;

namespace {

const platform::Text YesNo = "(K/E)?"_cp;

// The file the work came from or went to last; a name without a file of its own is saved
// under the default name in the current directory.
std::string copyBase(const Document& document) {
    std::string path;
    if (!document.sourceName.empty() && platform::osPathOf(document.sourceName, path)) return path;
    return document.words.copyDefault;
}

// One line for standard error: where the copy went, or every place that refused it and why.
void report(const char* what, const platform::EmergencyCopy& copy) {
    std::string line = "Karel: ";
    if (!copy.written.empty()) {
        line += std::string(what) + " tallennettiin tiedostoon " + copy.written;
    } else {
        line += std::string(what) + " ei voitu tallentaa:";
        const char* separator = " ";
        for (const platform::RefusedCopy& refused : copy.refused) {
            line += separator + refused.path + ": " + std::strerror(refused.error);
            separator = "; ";
        }
    }
    platform::noteAfterHangup(line);
}

}  // namespace

bool writeFile(const platform::Text& name, const std::string& bytes) {
    return !reportDiskError(platform::writeWholeFile(name, bytes));
}

void saveCommand(Document& document) {
    if (!chooseFile(document.words.saveTitle, document.pattern, document.fileName)) return;
    if (!document.cutFileName.empty() &&
        platform::sameFile(document.fileName, document.cutFileName) &&
        !ui::askYesNo("Tiedosto lyheni latauksessa."_cp, "Tallennetaanko silti"_cp, YesNo))
        return;
    if (!writeFile(document.fileName, document.fileBytes())) return;
    document.modified = false;
    document.sourceName = document.fileName;
    // Asked again after the write: the file may exist only now.
    if (!document.cutFileName.empty() &&
        platform::sameFile(document.fileName, document.cutFileName))
        document.cutFileName.clear();
}

bool askToSave(Document& document) {
    if (!document.modified) return false;
    if (!ui::askYesNo(document.words.unsavedLine1, document.words.unsavedLine2, YesNo))
        return false;
    saveCommand(document);
    return document.modified;
}

void clearCommand(Document& document) {
    const DocumentWords& words = document.words;
    if (!ui::askYesNo(words.clearLine1, words.clearLine2, words.clearLine3)) return;
    if (askToSave(document)) return;
    document.clearWork();
    document.cutFileName.clear();
    document.modified = false;
    document.showCleared();
}

void loadCommand(Document& document) {
    if (!chooseFile(document.words.loadTitle, document.pattern, document.fileName)) return;
    if (askToSave(document)) return;
    document.cutFileName.clear();
    if (!document.read(document.fileName)) {
        if (!document.failedReadChangesWork()) return;
        // The remains of a failed load are not the file: a copy must not be named after it,
        // and the user decides whether to keep them.
        document.sourceName.clear();
        clearCommand(document);
        document.modified = false;
        document.showLoaded();
        return;
    }
    document.sourceName = document.fileName;
    if (document.readWasCut()) {
        document.cutFileName = document.fileName;
        ui::showInfo("Tiedosto oli liian suuri:"_cp,
                     "vain 999 ensimmäistä riviä ja 80 merkkiä riviltä luettiin."_cp,
                     platform::Text());
    }
    document.modified = false;
    document.showLoaded();
}

void saveEmergencyCopy(const Document& document, const std::vector<std::string>& fallbacks) {
    if (!document.modified) return;
    report(document.words.copyWhat,
           platform::writeEmergencyCopy(copyBase(document), document.fileBytes(), fallbacks));
}

}  // namespace files
