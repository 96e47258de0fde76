/*
 * Packs named byte strings into a zip archive held in memory. makeZip opens a buffer source as an
 * empty archive, adds a source for each entry, has zip_close write the result into the buffer and
 * reads that back into the caller's string.
 */
#include "platform/zip_archive.h"

#include <zip.h>

#include <cstdio>

namespace platform {

namespace {

std::string describe(zip_error_t* error) {
    // Copied first, since zip_error_fini frees the text.
    std::string what = zip_error_strerror(error);
    zip_error_fini(error);
    return what;
}

}  // namespace

bool makeZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error) {
    zip_error_t failure;
    zip_error_init(&failure);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &failure);
    if (!memory) {
        error = describe(&failure);
        return false;
    }
    zip_t* zip = zip_open_from_source(memory, ZIP_TRUNCATE, &failure);
    if (!zip) {
        zip_source_free(memory);
        error = describe(&failure);
        return false;
    }
    // The open archive owns the first reference and zip_close drops it; each exit below releases
    // this second one.
    zip_source_keep(memory);  // it holds the archive once zip_close has written it
    for (const ZipEntry& entry : entries) {
        // libzip neither copies nor frees these bytes and reads them in zip_close, so entries must
        // stay unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        if (!data ||
            zip_file_add(zip, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // Only a successful zip_file_add takes over data.
            if (data) zip_source_free(data);
            error = zip_strerror(zip);
            zip_discard(zip);
            zip_source_free(memory);
            return false;
        }
    }
    if (zip_close(zip) != 0) {
        // The message belongs to zip, so it is copied before the discard.
        error = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(memory);
        return false;
    }
    bool read = false;
    if (zip_source_open(memory) == 0) {
        zip_source_seek(memory, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(memory);
        zip_source_seek(memory, 0, SEEK_SET);
        // A failed tell gives -1: archive becomes empty and read stays false.
        archive.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        read = size >= 0 && zip_source_read(memory, archive.data(), archive.size()) == size;
        zip_source_close(memory);
    }
    if (!read) error = "the archive could not be read back";
    zip_source_free(memory);
    return read;
}

}  // namespace platform
