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

// A file written anew under a name that may already hold one, so that a failure on the way (a full
// disk, a quota, the file-size limit) never costs the file it was to replace: the bytes go to a new
// file in the same directory, which takes the name by a rename only once every write, the flush to
// the disk and the close have succeeded. A file that stood under the name gives the new one its
// permissions; a link is followed, and the file it leads to is the one replaced. A name that holds
// something other than a regular file (a device such as /dev/null, a pipe) is written in place:
// there is no file to keep, and a rename would put a file where the device was.
class CReplacementFile {
public:
    explicit CReplacementFile(const std::string& path);
    // A file not finished is closed, and a new file removed: the name keeps what it held.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // The stream to write to; nullptr when no file could be created (then Finish fails too).
    std::FILE* Stream() const { return stream_; }

    // Ends the writing: true when every byte reached the disk and the file stands under the name.
    // When false the new file is gone and the name holds what it held before (a name written in
    // place holds what was written).
    bool Finish();

private:
    void Discard();

    std::FILE* stream_ = nullptr;
    std::string target_;     // the name written, a link followed
    std::string temporary_;  // the new file beside it; empty when written in place
};

}  // namespace platform
