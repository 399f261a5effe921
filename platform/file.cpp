// Large-file support must be chosen before the first system header: it makes fopen, fseeko and
// ftello use 64-bit offsets on the 32-bit target as well.
#define _FILE_OFFSET_BITS 64

#include "platform/file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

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

}  // namespace platform
