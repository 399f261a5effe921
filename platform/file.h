// Binary file access with 64-bit offsets on both targets (tablebase files pass 2 GB and 4 GB), and
// private directories for temporary files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// A directory of the process's own inside `parent`, made fresh with a unique name and mode 0700, so
// that no other user can read its files or put a file or link at one of their names. It is removed
// with everything in it when the object ends, however the work that used it ended.
class CPrivateDirectory {
public:
    explicit CPrivateDirectory(const std::string& parent);
    ~CPrivateDirectory();
    CPrivateDirectory(const CPrivateDirectory&) = delete;
    CPrivateDirectory& operator=(const CPrivateDirectory&) = delete;

    // The directory's path, without a final "/"; empty when it could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace platform
