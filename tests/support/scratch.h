// A private directory for tests that write files, removed with everything in it at the end.
#pragma once

#include <string>
#include <vector>

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The full path of a name inside the directory.
    std::string Path(const std::string& name) const;

private:
    std::string directory_;
};

// Writes the bytes exactly as given (binary), replacing the file.
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole file, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);
// The names of the entries of a directory, sorted.
std::vector<std::string> DirectoryNames(const std::string& directory);
