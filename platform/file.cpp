// Large-file support must be chosen before the first system header: it makes fopen, fseeko and
// ftello use 64-bit offsets on the 32-bit target as well.
#define _FILE_OFFSET_BITS 64

#include "platform/file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

static_assert(sizeof(off_t) == 8, "tablebase files need 64-bit file offsets");

namespace platform {

std::FILE* OpenFileForReading(const char* path)
{
    return std::fopen(path, "rb");
}

bool SeekFile(std::FILE* file, std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t FileLength(std::FILE* file)
{
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0)
        return -1;
    return end;
}

bool GetOpenFileLimit(OpenFileLimit& limit)
{
    rlimit value{};
    if (getrlimit(RLIMIT_NOFILE, &value) != 0)
        return false;
    limit = {static_cast<std::uint64_t>(value.rlim_cur), static_cast<std::uint64_t>(value.rlim_max)};
    return true;
}

bool SetOpenFileLimit(const OpenFileLimit& limit)
{
    const rlimit value{static_cast<rlim_t>(limit.current), static_cast<rlim_t>(limit.maximum)};
    return setrlimit(RLIMIT_NOFILE, &value) == 0;
}

int LowestFreeFileDescriptor()
{
    const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0)
        close(descriptor);
    return descriptor;
}

CPrivateDirectory::CPrivateDirectory(const std::string& parent)
{
    std::string pattern = parent.empty() ? "." : parent;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "marox-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp picks a name that did not exist and makes it with mode 0700.
    if (mkdtemp(name.data()) != nullptr)
        path_ = name.data();
}

CPrivateDirectory::~CPrivateDirectory()
{
    if (path_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

namespace {

// Creates a file that did not exist, beside `target` and named after it, for writing, with the
// permissions any new file gets (0666 less the process's mask); its descriptor, or -1 with errno
// set. A file of that name (another process's, or one left by a run that was killed) is never
// touched: the next name is tried.
int CreateBeside(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + "." + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

}  // namespace

CReplacementFile::CReplacementFile(const std::string& path) : target_(path)
{
    if (path.empty())
        return;
    struct stat found {};
    if (lstat(path.c_str(), &found) == 0 && S_ISLNK(found.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            free(resolved);
        }
    }
    const bool exists = stat(target_.c_str(), &found) == 0;
    if (exists && !S_ISREG(found.st_mode)) {
        stream_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    // A file the process may not write stays as it is, as an open for writing would leave it.
    if (exists && access(target_.c_str(), W_OK) != 0)
        return;
    const int descriptor = CreateBeside(target_, temporary_);
    if (descriptor < 0) {
        temporary_.clear();
        // A directory closed to new files, with a file in it the process may write: written in
        // place, as it always could be. Any other failure (a full disk among them) writes nothing.
        if (exists && (errno == EACCES || errno == EPERM))
            stream_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    if (exists)
        fchmod(descriptor, found.st_mode & 07777);
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        close(descriptor);
        Discard();
    }
}

CReplacementFile::~CReplacementFile()
{
    Discard();
}

bool CReplacementFile::Finish()
{
    if (stream_ == nullptr)
        return false;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // On the disk before it takes the name: after a crash the name holds the old file or the
    // whole new one, never a part.
    if (written && !temporary_.empty())
        written = fsync(fileno(stream_)) == 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (written && closed && (temporary_.empty() || std::rename(temporary_.c_str(), target_.c_str()) == 0)) {
        temporary_.clear();
        return true;
    }
    Discard();
    return false;
}

void CReplacementFile::Discard()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace platform
