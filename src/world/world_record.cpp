#include "world/world_record.h"

#include "platform/file_system.h"

namespace world {

std::string worldFileBytes(const World& w) {
    return std::string(reinterpret_cast<const char*>(&w), sizeof w);
}

int readWorldRecord(World& w, const std::string& name, platform::FileStamp* stamp) {
    // Read aside, so that a short file leaves w as it was.
    World read;
    platform::FileHandle file;
    platform::openForReading(file, name);
    platform::readRecord(file, &read, sizeof read);
    const platform::FileStamp opened = file.stamp;
    platform::closeFile(file);
    if (int error = platform::takeFileError()) return error;
    w = read;
    if (stamp != nullptr) *stamp = opened;
    return 0;
}

platform::WriteResult writeWorldRecord(const World& w, const std::string& name) {
    return platform::writeWholeFile(name, worldFileBytes(w));
}

}  // namespace world
