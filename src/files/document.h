#pragma once
// The commands every kind of work shares, the program text and the world alike: load, save,
// clear, the question that offers to save unsaved changes, and the emergency copy made when the
// console goes away. A Document holds what a kind of work keeps of its files (the pattern, the
// names, the stamp) and says what differs: its file format, its words, and what the screen
// shows of it. The text and the world each provide one; this layer knows neither.

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "ui/screen.h"

namespace files {

// The words of one kind of work, in the boxes and on standard error.
struct DocumentWords {
    platform::Text loadTitle;  // the file dialog's title for loading and for saving
    platform::Text saveTitle;
    platform::Text unsavedLine1;  // the question before changes are lost
    platform::Text unsavedLine2;
    platform::Text clearLine1;  // the question before the work is cleared, all three lines
    platform::Text clearLine2;
    platform::Text clearLine3;
    const char* copyWhat;     // standard error: "<copyWhat> tallennettiin tiedostoon ..."
    const char* copyDefault;  // the copy's base name for work that has no file yet
};

class Document {
  public:
    // The file commands start afresh: the pattern given, no name and no file behind the work.
    // modified is the work's own flag of unsaved changes.
    Document(ui::Screen& itsScreen, const DocumentWords& itsWords,
             const platform::Text& startPattern, bool& itsModified)
        : screen(itsScreen), words(itsWords), pattern(startPattern), modified(itsModified) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    ui::Screen& screen;  // where the commands show their dialogs and boxes
    const DocumentWords& words;
    // The file dialog's search pattern and last chosen name, shared by loading and saving.
    platform::Text pattern;
    platform::Text fileName;
    // The file the work was last really read from or written to; empty when none. Unlike
    // fileName it changes only when a file was read or written.
    platform::Text sourceName;
    bool& modified;
    // The file sourceName as it was read or written: a save over it after somebody else has
    // written it asks first.
    platform::FileStamp sourceStamp;
    // The file whose load was cut, while the work in memory is still that cut copy: saving
    // over it would lose the rest of the file for good.
    platform::Text cutFileName;
    // The backups of cut saves already named to the user in this session: a save names only
    // new ones, a load names all of its file's.
    std::vector<std::string> announcedBackups;

    // Exactly what saving writes.
    virtual std::string fileBytes() const = 0;
    // Reads the file into the work and stamps it; false after a disk error, the box shown. An
    // allocation that fails (std::bad_alloc) leaves the work as it was.
    virtual bool read(const platform::Text& name, platform::FileStamp& stamp) = 0;
    // The last successful read had to leave part of its file out.
    virtual bool readWasCut() const { return false; }
    // A failed read has already changed the work (rather than leaving it as it was).
    virtual bool failedReadChangesWork() const { return false; }
    // The work was written whole to sourceName.
    virtual void wasSaved() {}
    // The work becomes empty.
    virtual void clearWork() = 0;
    // What the screen shows after a load or a clear; modified is already false.
    virtual void showLoaded() = 0;
    virtual void showCleared() = 0;

  protected:
    ~Document() = default;
};

// Writes bytes as the file name; false after a disk error, the box shown (and, when a failed
// write in place left the old content in a backup, a box that names it). stamp, when given,
// gets the file as written. Backups that cut saves of the file left are named in a box each,
// but those already in announced (which gets the new ones), when it is given.
bool writeFile(ui::Screen& screen, const platform::Text& name, const std::string& bytes,
               platform::FileStamp* stamp = nullptr, std::vector<std::string>* announced = nullptr);

// A load that had to cut its file says so in a box; saving over that file later asks first, and
// so does saving over a file that somebody else has written since it was loaded or saved. A
// load that runs out of memory says so and leaves the work as it was.
void loadCommand(Document& document);
void saveCommand(Document& document);
void clearCommand(Document& document);
// True when the caller must give up its action: the user chose to save and the work is still
// unsaved.
bool askToSave(Document& document);

// The emergency copy of unsaved work, beside its file (or under its default name in the
// current directory), else in each fallback directory in turn. Returns the line for the user
// that says where it went or every place that refused it and why; nothing for work without
// changes, which is left.
std::optional<std::string> saveEmergencyCopy(const Document& document,
                                             const std::vector<std::string>& fallbacks);

}  // namespace files
