// Binary file access with 64-bit offsets on both targets: tablebase files pass 2 GB and 4 GB.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Opens a file for binary reading ("rb"); nullptr when it cannot be opened.
std::FILE* OpenFileForReading(const char* path);

// Moves to an absolute byte offset from the start; false when the seek fails.
bool SeekFile(std::FILE* file, std::uint64_t offset);

// The length in bytes, or -1 when it cannot be measured; the read position is kept.
std::int64_t FileLength(std::FILE* file);

// The process's own limit on open files. A new file takes the lowest free descriptor and fails
// when that lies at or past the limit, as when the system runs out of handles.
struct OpenFileLimit {
    std::uint64_t current;
    std::uint64_t maximum;
};
bool GetOpenFileLimit(OpenFileLimit& limit);
bool SetOpenFileLimit(const OpenFileLimit& limit);

// The descriptor the next open would take, or -1 when none can be had.
int LowestFreeFileDescriptor();

}  // namespace platform
