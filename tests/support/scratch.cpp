/*
 * Gives each ScratchDirectory a fresh directory under the system temporary directory, named by
 * process id and a process-wide counter, and removes it with its contents on destruction. The
 * constructor first clears any leftover directory of the same name. Small helpers write, read,
 * test and list paths.
 */
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Atomic, so directories made from several threads of one process still get distinct numbers.
std::atomic<int> NextScratch{0};

}  // namespace

ScratchDirectory::ScratchDirectory()
{
    // Test cases run as parallel processes: the process id and a counter keep them apart.
    const auto base = std::filesystem::temp_directory_path();
    directory_ = (base / ("marox-test-" + std::to_string(getpid()) + "-" + std::to_string(NextScratch++))).string();
    // A leftover from an earlier process that had the same id is emptied before reuse.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(directory_, error);
}

std::string ScratchDirectory::Path(const std::string& name) const
{
    // Path("") gives the directory with a trailing slash.
    return directory_ + "/" + name;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT in a void function only returns from this function, so the calling test goes on,
    // marked failed.
    ASSERT_TRUE(file.good()) << path;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool PathExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::vector<std::string> DirectoryNames(const std::string& directory)
{
    std::vector<std::string> names;
    // Throws when the directory does not exist. Iteration order is unspecified, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
