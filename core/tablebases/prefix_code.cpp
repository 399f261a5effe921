#include "core/tablebases/prefix_code.h"

#include <algorithm>
#include <array>

namespace {

// Marks a table entry not yet filled; tree indices stay far above its magnitude.
constexpr i16 Unfilled = -32768;

// The lengths form a complete prefix code: carrying the number of open nodes from the longest
// length up, each level must pair off evenly and exactly the root must remain.
bool IsCompleteCode(const std::array<u32, MaxCodeLength + 1>& lengthCount)
{
    u32 carry = 0;
    for (int length = MaxCodeLength; length >= 1; length--) {
        const u32 nodes = carry + lengthCount[length];
        if (nodes % 2 != 0)
            return false;
        carry = nodes / 2;
    }
    return carry == 1;
}

}  // namespace

bool BuildDecodeTable(const u8* lengths, int symbolCount, int firstBits, i16* table, int treeCapacity)
{
    const int firstEntries = 1 << firstBits;

    // 1. Count the lengths; a length above 31 is refused outright.
    std::array<u32, MaxCodeLength + 1> lengthCount{};
    int usedCount = 0;
    int usedSymbol = 0;
    for (int symbol = 0; symbol < symbolCount; symbol++) {
        if (lengths[symbol] > MaxCodeLength)
            return false;
        if (lengths[symbol] != 0) {
            lengthCount[lengths[symbol]]++;
            usedCount++;
            usedSymbol = symbol;
        }
    }

    // 2. The two codes that read no bits: length 0 in every entry drops nothing.
    if (usedCount == 0) {
        std::fill(table, table + firstEntries, i16{0});
        return true;
    }
    if (usedCount == 1) {
        if (lengths[usedSymbol] != 1)
            return false;
        std::fill(table, table + firstEntries, static_cast<i16>(usedSymbol * 32));
        return true;
    }
    if (!IsCompleteCode(lengthCount))
        return false;

    // 3. Canonical codes: the first code of each length follows the codes of the shorter ones.
    std::array<u32, MaxCodeLength + 2> nextCode{};
    u32 code = 0;
    for (int length = 1; length <= MaxCodeLength; length++) {
        code = (code + lengthCount[length - 1]) << 1;
        nextCode[length] = code;
    }

    // 4. Short codes fill a range of first-level entries; long ones hang pairs below their prefix.
    std::fill(table, table + firstEntries + treeCapacity, Unfilled);
    int treeEnd = firstEntries;
    for (int symbol = 0; symbol < symbolCount; symbol++) {
        const int length = lengths[symbol];
        if (length == 0)
            continue;
        const u32 symbolCode = nextCode[length]++;
        if (length <= firstBits) {
            const int first = static_cast<int>(symbolCode << (firstBits - length));
            std::fill(table + first, table + first + (1 << (firstBits - length)),
                      static_cast<i16>(symbol * 32 + length));
            continue;
        }
        int index = static_cast<int>(symbolCode >> (length - firstBits));
        for (int bit = length - firstBits - 1; bit >= 0; bit--) {
            if (table[index] == Unfilled) {
                if (treeEnd + 2 > firstEntries + treeCapacity)
                    return false;
                table[index] = static_cast<i16>(-treeEnd);
                treeEnd += 2;
            } else if (table[index] >= 0) {
                return false;
            }
            index = -table[index] + static_cast<int>((symbolCode >> bit) & 1);
        }
        if (table[index] != Unfilled)
            return false;
        table[index] = static_cast<i16>(symbol);
    }

    // 5. A complete code fills everything; checking keeps a decode walk inside the table for sure.
    return std::none_of(table, table + treeEnd, [](i16 entry) { return entry == Unfilled; });
}
