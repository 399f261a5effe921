#include "core/engine/opening_book.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <vector>

#include "platform/file.h"

constinit COpeningBook OpeningBook;

namespace {

// Entries are read and written through a buffer of this many at a time, so a large book costs a
// few hundred stream calls rather than one per field.
constexpr i32 EntriesPerBlock = 4096;

void PutLittleEndian(unsigned char* bytes, u64 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

u64 GetLittleEndian(const unsigned char* bytes, int width)
{
    u64 value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<u64>(bytes[i]) << (8 * i);
    return value;
}

CString Rejected(const CString& fileName, const CString& reason)
{
    return "The opening book file " + fileName + " " + reason + "; the book is empty.";
}

CString IntText(i64 value)
{
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

}  // namespace

CString COpeningBook::Load(const CString& fileName)
{
    std::ifstream file(fileName.GetString(), std::ios::binary);
    if (!file.is_open())
        return CString();

    // 1. The file's length bounds the count, so a damaged count can never ask for more memory
    //    than the file could fill.
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    unsigned char header[BookHeaderBytes];
    if (length < BookHeaderBytes || !file.read(reinterpret_cast<char*>(header), BookHeaderBytes)) {
        Release();
        return Rejected(fileName, "has no entry count");
    }
    const i32 announced = static_cast<i32>(static_cast<u32>(GetLittleEndian(header, BookHeaderBytes)));
    if (announced < 0) {
        Release();
        return Rejected(fileName, "has a negative entry count");
    }
    if (static_cast<i64>(announced) * BookEntryBytes > length - BookHeaderBytes) {
        Release();
        return Rejected(fileName, "is shorter than its " + IntText(announced) + " entries need");
    }

    // 2. A book as large as the file may still not fit in memory (the 32-bit target): that is an
    //    empty book too, not the end of the program.
    CBookEntry* loaded = announced > 0 ? new (std::nothrow) CBookEntry[static_cast<std::size_t>(announced)] : nullptr;
    if (announced > 0 && loaded == nullptr) {
        Release();
        return Rejected(fileName, "is too large for the memory");
    }

    // 3. Decode field by field; the probe's binary search needs the keys in order, so a file
    //    whose keys fall back is refused rather than probed wrongly.
    std::vector<unsigned char> block(static_cast<std::size_t>(EntriesPerBlock) * BookEntryBytes);
    CString problem;
    for (i32 first = 0; first < announced && problem.IsEmpty(); first += EntriesPerBlock) {
        const i32 inBlock = std::min(EntriesPerBlock, announced - first);
        if (!file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(inBlock) * BookEntryBytes)) {
            problem = "could not be read";
            break;
        }
        for (i32 i = 0; i < inBlock; ++i) {
            const unsigned char* bytes = block.data() + static_cast<std::size_t>(i) * BookEntryBytes;
            CBookEntry& entry = loaded[first + i];
            entry.key = GetLittleEndian(bytes, 8);
            entry.count = static_cast<i32>(static_cast<u32>(GetLittleEndian(bytes + 8, 4)));
            if (first + i > 0 && entry.key < loaded[first + i - 1].key) {
                problem = "has keys out of order";
                break;
            }
        }
    }
    Release();
    if (!problem.IsEmpty()) {
        delete[] loaded;
        return Rejected(fileName, problem);
    }
    entries = loaded;
    count = announced;
    capacity = announced;
    return CString();
}

CString COpeningBook::Save(const CString& fileName) const
{
    const CString failure = "Error while creating the file " + fileName + ".";
    // The old book keeps its name until the new one is whole on the disk: a write that fails on
    // the way (a full disk) leaves the engine its book.
    platform::CReplacementFile file(fileName.Str());
    std::FILE* stream = file.Stream();
    if (stream == nullptr)
        return failure;

    unsigned char header[BookHeaderBytes];
    PutLittleEndian(header, static_cast<u32>(count), BookHeaderBytes);
    std::fwrite(header, 1, BookHeaderBytes, stream);

    // Zero-filled once: the padding bytes of every entry stay zero.
    std::vector<unsigned char> block(static_cast<std::size_t>(EntriesPerBlock) * BookEntryBytes, 0);
    for (i32 first = 0; first < count && !std::ferror(stream); first += EntriesPerBlock) {
        const i32 inBlock = std::min(EntriesPerBlock, count - first);
        for (i32 i = 0; i < inBlock; ++i) {
            unsigned char* bytes = block.data() + static_cast<std::size_t>(i) * BookEntryBytes;
            PutLittleEndian(bytes, entries[first + i].key, 8);
            PutLittleEndian(bytes + 8, static_cast<u32>(entries[first + i].count), 4);
        }
        std::fwrite(block.data(), 1, static_cast<std::size_t>(inBlock) * BookEntryBytes, stream);
    }

    if (!file.Finish())
        return failure;
    return "The opening book has been created.";
}

CString COpeningBook::Prune()
{
    i32 kept = 0;
    for (i32 i = 0; i < count; ++i) {
        if (entries[i].count >= MinBookCount)
            entries[kept++] = entries[i];
    }
    count = kept;
    return "The unused entries have been removed.";
}

CString COpeningBook::Sort()
{
    // A stable sort gives the order of an insertion sort (equal keys keep their order) without its
    // quadratic cost on a freshly built table.
    if (count > 1)
        std::stable_sort(entries, entries + count,
                         [](const CBookEntry& a, const CBookEntry& b) { return a.key < b.key; });
    return "The opening book has been sorted.";
}

const CBookEntry* COpeningBook::Find(u64 key) const
{
    i32 low = 0;
    i32 high = count - 1;
    while (low <= high) {
        const i32 middle = low + (high - low) / 2;
        const u64 middleKey = entries[middle].key;
        if (key == middleKey)
            return &entries[middle];
        if (key < middleKey)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

void COpeningBook::Allocate(i32 newCapacity)
{
    Release();
    if (newCapacity <= 0)
        return;
    entries = new CBookEntry[static_cast<std::size_t>(newCapacity)]();
    capacity = newCapacity;
}

bool COpeningBook::Append(u64 key, i32 gameCount)
{
    if (count >= capacity)
        return false;
    entries[count].key = key;
    entries[count].count = gameCount;
    ++count;
    return true;
}

void COpeningBook::Release()
{
    delete[] entries;
    entries = nullptr;
    count = 0;
    capacity = 0;
}
