#include "core/tablebases/registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "core/io/config_store.h"
#include "platform/file.h"
#include "core/tablebases/block_cache.h"
#include "core/tablebases/index_tables.h"
#include "core/tablebases/material_tree.h"

constinit i32 CompressedFileCount = 0;

namespace {

// One class side looked for in one directory: registered, absent, or a fatal failure.
struct SideOutcome {
    bool registered = false;
    CString failureText;
};

CString PathLine(const char* format, const CString& path)
{
    CString text;
    text.Format(format, path.GetString());
    return text;
}

// The chain heads as the line tells them: eight bytes a head on both targets, so that the two
// programs print the same line.
constexpr std::size_t ChainHeadBytes = TablebaseChainCount * 8;

CString MemoryLine(std::size_t bytes)
{
    CString text;
    text.Format("*** Cannot allocate %d bytes of memory\n", static_cast<int>(bytes));
    return text;
}

[[noreturn]] void EndStartUp(const CString& failureText)
{
    std::fputs(failureText.GetString(), stdout);
    std::fflush(stdout);
    std::exit(1);
}

// A path that the file system refuses, or that names a directory, is no table file.
std::FILE* OpenTableFile(const CString& path)
{
    std::FILE* file = platform::OpenFileForReading(path.GetString());
    std::error_code error;
    if (file != nullptr && std::filesystem::is_directory(path.GetString(), error)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// A directory that is not there holds no file: its classes need not be looked for one by one.
bool DirectoryMayHoldFiles(const CString& directory)
{
    std::error_code error;
    return directory.IsEmpty() || std::filesystem::is_directory(directory.GetString(), error);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Frees what registration gave every class side, and the block reader.
void ReleaseRegistrations()
{
    for (int id = 1; id < TablebaseClassCount; ++id) {
        TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
        for (int side = 0; side < 2; ++side) {
            delete[] descriptor.hashHeads[side];
            delete[] descriptor.fileName[side];
            delete descriptor.decodeInfo[side];
            descriptor.hashHeads[side] = nullptr;
            descriptor.fileName[side] = nullptr;
            descriptor.decodeInfo[side] = nullptr;
            descriptor.tableEntries[side] = 0;
            descriptor.expectedLength[side] = TablebaseClassRows[id].expectedLength[side];
        }
    }
    delete TablebaseDecodeState;
    TablebaseDecodeState = nullptr;
    CompressedFileCount = 0;
}

// The entries a compressed table holds: bytes, or 16-bit values for a wide class.
u64 CompressedTableEntries(const CompressedFileInfo& information, bool wide)
{
    if (!wide || information.blockCount == 0)
        return CompressedTableBytes(information);
    return u64{information.blockCount - 1} * (TablebaseBlockBytes / 2) + information.lastBlockSize / 2;
}

// The file of one class side in one directory: the plain name, then the compressed spellings
// kqk.nbw.emd, kqk_nbw.emd and kqknbw.emd, the first that opens; no file when none does.
struct FoundFile {
    OpenFile file;
    CString path;
    bool compressed = false;
};

FoundFile FindTableFile(const CString& directory, const char* className, int side)
{
    const CString base = (directory.IsEmpty() ? CString() : directory + "/") + className;
    const char* extension = side == 0 ? "nbw" : "nbb";
    const CString candidates[] = {base + "." + extension, base + "." + extension + ".emd",
                                  base + "_" + extension + ".emd", base + extension + ".emd"};
    FoundFile found;
    for (const CString& candidate : candidates) {
        found.file.reset(OpenTableFile(candidate));
        if (found.file) {
            found.path = candidate;
            break;
        }
        found.compressed = true;
    }
    return found;
}

// What registration learns from a file: the length it checks against the compiled-in one, the
// entries an index may reach, and a compressed file's information; or the fatal line.
struct MeasuredFile {
    u64 length = 0;
    u64 entries = 0;
    std::unique_ptr<CompressedFileInfo> information;
    CString failureText;
};

// A plain file: its length is its size. A wide class's length is not measured (the compiled-in one
// stands), but its entries are counted for the bound of an index.
MeasuredFile MeasurePlainFile(std::FILE* file, const CString& path, bool wide, u64 expectedLength)
{
    MeasuredFile measured;
    const i64 bytes = platform::FileLength(file);
    if (wide) {
        measured.length = expectedLength;
        measured.entries = bytes < 0 ? 0 : static_cast<u64>(bytes) / 2;
    } else if (bytes < 0) {
        measured.failureText = PathLine("*** Seek in %s failed\n", path);
    } else {
        measured.length = measured.entries = static_cast<u64>(bytes);
    }
    return measured;
}

// A compressed file: its header and its block size, then its length from its blocks.
MeasuredFile MeasureCompressedFile(std::FILE* file, const CString& path, bool wide)
{
    MeasuredFile measured;
    CompressedHeaderCheck check = CheckCompressedTableHeader(file, path.GetString());
    if (!check.failureText.IsEmpty()) {
        measured.failureText = check.failureText;
        return measured;
    }
    measured.information = std::move(check.information);
    measured.length = measured.entries = CompressedTableEntries(*measured.information, wide);
    return measured;
}

// Keeps the side's own copy of the path, its 32 empty chain heads and its information: the side is
// registered exactly when its chain heads are present. The fatal line when memory runs out, else
// empty.
CString KeepRegistration(TablebaseDescriptor& descriptor, int side, const CString& path,
                         std::unique_ptr<CompressedFileInfo> information)
{
    const std::size_t nameBytes = static_cast<std::size_t>(path.GetLength()) + 1;
    char* name = new (std::nothrow) char[nameBytes];
    if (name == nullptr)
        return MemoryLine(nameBytes);
    std::memcpy(name, path.GetString(), nameBytes);
    TablebaseCacheBlock** heads = new (std::nothrow) TablebaseCacheBlock*[TablebaseChainCount]();
    if (heads == nullptr) {
        delete[] name;
        return MemoryLine(ChainHeadBytes);
    }
    descriptor.fileName[side] = name;
    descriptor.hashHeads[side] = heads;
    descriptor.decodeInfo[side] = information.release();
    return CString();
}

SideOutcome RegisterSide(const CString& directory, int id, int side)
{
    TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
    const bool wide = (descriptor.flags & TablebaseWideValues) != 0;
    const u64 expectedLength = descriptor.expectedLength[side];
    SideOutcome outcome;

    // 1. The first directory in the list that holds the side wins.
    if (descriptor.fileName[side] != nullptr) {
        outcome.registered = true;
        return outcome;
    }

    // 2. The plain file, then the compressed spellings.
    FoundFile found = FindTableFile(directory, descriptor.name, side);
    if (!found.file)
        return outcome;

    // 3.-4. Its length, which must be the compiled-in one where that is not 0: a plain file's size,
    // or a compressed file's from its checked header.
    MeasuredFile measured;
    if (found.compressed) {
        ++CompressedFileCount;
        measured = MeasureCompressedFile(found.file.get(), found.path, wide);
    } else {
        measured = MeasurePlainFile(found.file.get(), found.path, wide, expectedLength);
    }
    if (!measured.failureText.IsEmpty()) {
        outcome.failureText = measured.failureText;
        return outcome;
    }
    if (measured.length != expectedLength && expectedLength != 0) {
        outcome.failureText = PathLine("*** %s corrupted\n", found.path);
        return outcome;
    }

    // 5. The length is the side's from now on; the cache opens the file again on first use.
    if (measured.length <= 0xFFFFFFFFu)
        descriptor.expectedLength[side] = static_cast<u32>(measured.length);
    descriptor.tableEntries[side] = measured.entries;
    found.file.reset();

    // 6. The class's material leads to it from now on.
    if (!EnterMaterialKey(descriptor)) {
        outcome.failureText = PathLine("*** Unable to register %s\n", found.path);
        return outcome;
    }

    // 7.-8. The side's registration.
    outcome.failureText = KeepRegistration(descriptor, side, found.path, std::move(measured.information));
    outcome.registered = outcome.failureText.IsEmpty();
    return outcome;
}

}  // namespace

int TablebaseClassPieces(int id)
{
    if (id >= FirstSixPieceClass)
        return 6;
    if (id >= FirstFivePieceClass)
        return 5;
    if (id >= FirstFourPieceClass)
        return 4;
    return id >= 1 ? 3 : 0;
}

TablebaseRegistration RegisterTablebases(const CString& directoryList)
{
    TablebaseRegistration registration;

    // 1. Files the cache holds open belong to the registrations about to be released; the blocks
    // it holds too.
    if (TablebaseCacheBlockCount != 0)
        ResetTablebaseCache();

    // 2. The tables the calculators need, built once.
    BuildEnumerationTables();

    // 3. Nothing of an earlier registration stays, in the descriptors or in the material tree.
    ReleaseRegistrations();
    ClearMaterialTree();

    // 4.-6. Every element of the list in full, in order: an empty one is the working directory, so a
    // list ending with a separator ends with it as well.
    int largestId = 0;
    int start = 0;
    for (;;) {
        int end = start;
        while (end < directoryList.GetLength() && directoryList[end] != ',' && directoryList[end] != ';')
            ++end;
        const CString directory = directoryList.Mid(start, end - start);
        const bool present = DirectoryMayHoldFiles(directory);
        for (int id = 1; present && id < TablebaseClassCount; ++id) {
            const int sides = (TablebaseDescriptors[id].flags & TablebaseSymmetric) ? 1 : 2;
            for (int side = 0; side < sides; ++side) {
                const SideOutcome outcome = RegisterSide(directory, id, side);
                if (!outcome.failureText.IsEmpty()) {
                    registration.failureText = outcome.failureText;
                    return registration;
                }
                if (outcome.registered)
                    largestId = id;
            }
        }
        if (end >= directoryList.GetLength())
            break;
        start = end + 1;
    }

    // 7. One block reader serves every compressed file.
    if (CompressedFileCount != 0) {
        TablebaseDecodeState = new (std::nothrow) DecodeState;
        if (TablebaseDecodeState == nullptr) {
            registration.failureText = DecodeStateFailureText();
            return registration;
        }
        ResetDecodeState(*TablebaseDecodeState, nullptr);
    }

    // 8. A single table of a larger class raises the count even without the smaller ones.
    registration.maxPieces = TablebaseClassPieces(largestId);
    return registration;
}

i32 InitTablebases(const CString& directoryList)
{
    const TablebaseRegistration registration = RegisterTablebases(directoryList);
    if (!registration.failureText.IsEmpty())
        EndStartUp(registration.failureText);
    return registration.maxPieces;
}

i32 InitTablebasesFromConfig()
{
    MaxTablebasePieces = InitTablebases(ConfigStore.GetString(TablebaseDirectoriesSetting, DefaultTablebaseDirectories));
    return MaxTablebasePieces;
}

bool RegisterTablebaseFile(const CString& directory, int id, int side)
{
    if (id < 1 || id >= TablebaseClassCount || side < 0 || side > 1)
        return false;
    if (TablebaseDescriptors[id].flags & TablebaseSymmetric)
        side = 0;
    BuildEnumerationTables();
    BuildMaterialTree();
    const SideOutcome outcome = RegisterSide(directory, id, side);
    if (!outcome.failureText.IsEmpty())
        EndStartUp(outcome.failureText);
    return outcome.registered;
}
