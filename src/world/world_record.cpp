#include "world/world_record.h"

#include "platform/file_system.h"

namespace world {

std::string worldFileBytes(const World& w) {
    // The memory layout of World is the file format: changing a field's order or size changes the
    // files.
    return std::string(reinterpret_cast<const char*>(&w), sizeof w);
}

int readWorldRecord(World& w, const std::string& name, platform::FileStamp* stamp,
                    platform::Names names) {
    platform::Result<platform::FileReader> file = platform::FileReader::open(name, {}, names);
    if (!file) return file.error();
    // Read aside, so that a short file leaves w as it was.
    World read;
    if (int error = file->readRecord(&read, sizeof read)) return error;
    // Everything else a file may hold the world copes with (a place outside the grid reads as
    // a wall), but Karel himself must stand on one of its places.
    if (!insideGrid(read.karelX, read.karelY)) return KarelOutsideGrid;
    w = read;
    if (stamp != nullptr) *stamp = file->stamp();
    return 0;
}

platform::WriteResult writeWorldRecord(const World& w, const std::string& name,
                                       platform::Names names) {
    return platform::writeWholeFile(name, worldFileBytes(w), names);
}

}  // namespace world
