#pragma once
// World files (one 1674-byte World record, nothing else) read and written without showing
// anything: each routine gives 0 or the errno value of its failure. The world menu shows a
// failure in its box; karel-check names it.

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "world/world.h"

namespace world {

// What reading a world file whose Karel stands outside the grid fails with: the file is
// damaged (written by hand or by another program), and no run could start on it.
constexpr int KarelOutsideGrid = EBADMSG;

// Exactly what saving a world writes.
std::string worldFileBytes(const World& w);
// w is changed only by a read that succeeded (KarelOutsideGrid fails it too); bytes after the
// record are never read. stamp, when given, gets the file as it was read.
int readWorldRecord(World& w, const std::string& name, platform::FileStamp* stamp = nullptr,
                    platform::Names names = platform::Names::Typed);
platform::WriteResult writeWorldRecord(const World& w, const std::string& name,
                                       platform::Names names = platform::Names::Typed);

}  // namespace world
