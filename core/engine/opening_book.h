// COpeningBook: the table of (position key, number of games) entries that the engine plays its
// opening from, and the book file that holds it.
//
// Book file, the same bytes on every target (little-endian, no header beyond the count):
//   offset 0        4 bytes  N, the number of entries (signed)
//   offset 4+16i    8 bytes  key of entry i (unsigned)
//   offset 12+16i   4 bytes  count of entry i (signed)
//   offset 16+16i   4 bytes  zero padding, never read
// Entries stand in ascending order of key, compared as unsigned numbers.
//
// The book never writes to standard output or the log itself: each operation returns the line it
// reports, and the caller prints or logs it. So the global book needs no other global to be built,
// and start-up decides when the file is read.
#pragma once

#include "core/types.h"
#include "platform/cstring.h"

// The setting that names the book file, and its default (a name in the working directory).
inline constexpr const char* OpeningBookSetting = "opening_book";
inline constexpr const char* DefaultOpeningBookFile = "MaroxBook.bk";

// A position counts as a book position from this many games on: Prune keeps such entries and the
// probe gives weight only to them.
constexpr i32 MinBookCount = 3;

// Bytes of the count at the start of the file and of each entry in it.
constexpr int BookHeaderBytes = 4;
constexpr int BookEntryBytes = 16;

// Eight-byte aligned so that the record has the file's 16 bytes on the 32-bit target too; the file
// itself is written field by field, never as a memory image.
struct alignas(8) CBookEntry {
    u64 key = 0;    // hash key of the position
    i32 count = 0;  // games that reached it
};
static_assert(sizeof(CBookEntry) == 16, "a book entry keeps the size of its place in the file");

class COpeningBook {
public:
    // Empty; no entries until a file is loaded or a builder allocates them. Constant-initialised, so
    // the global book exists before any start-up code runs.
    constexpr COpeningBook() = default;
    ~COpeningBook() { delete[] entries; }
    COpeningBook(const COpeningBook&) = delete;
    COpeningBook& operator=(const COpeningBook&) = delete;

    // Reads a book file. A file that cannot be opened leaves the book as it is and returns the empty
    // text. A file that holds no sound book (shorter than its count announces, a negative count, or
    // keys out of order) leaves an empty book and returns one line for the log. Otherwise the
    // book becomes the file's entries and the empty text is returned; bytes after the last
    // announced entry are ignored.
    CString Load(const CString& fileName);

    // Writes the entries in use to the file, creating or replacing it. Returns "The opening book
    // has been created." or, when the file cannot be created or a write or the close fails,
    // "Error while creating the file " with the name and "."; a book file that stood under the name
    // is then left as it was. The table is never changed.
    CString Save(const CString& fileName) const;

    // Keeps the entries that reached MinBookCount, in their order, at the front; the array keeps its
    // size. Returns "The unused entries have been removed.".
    CString Prune();

    // Orders the entries in use by key, ascending as unsigned numbers; entries with equal keys keep
    // their order. Returns "The opening book has been sorted.".
    CString Sort();

    // The entry with this key, found by binary search (the entries must be sorted), or none.
    const CBookEntry* Find(u64 key) const;

    // For the builders: releases the entries and allocates `capacity` new ones (key and count 0),
    // none of them in use. Throws std::bad_alloc when the memory is not there.
    void Allocate(i32 capacity);
    // Appends an entry behind those in use; false, and nothing written, when the array is full.
    bool Append(u64 key, i32 gameCount);

    i32 Size() const { return count; }
    i32 Capacity() const { return capacity; }
    const CBookEntry& Entry(i32 index) const { return entries[index]; }
    CBookEntry& Entry(i32 index) { return entries[index]; }

private:
    // Releases the entries: an empty book without an array.
    void Release();

    i32 count = 0;                  // entries in use
    CBookEntry* entries = nullptr;  // owned; none until loaded or allocated
    i32 capacity = 0;               // entries allocated
};

// The program's book. Start-up loads the file named by the setting opening_book into it before the
// reader thread starts; the probe reads it and the builders replace it, all on the main thread.
extern COpeningBook OpeningBook;
