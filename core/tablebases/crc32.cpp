#include "core/tablebases/crc32.h"

#include <array>

namespace {

constexpr std::array<u32, 256> BuildCrcTable()
{
    std::array<u32, 256> table{};
    for (u32 value = 0; value < 256; value++) {
        u32 v = value;
        for (int bit = 0; bit < 8; bit++)
            v = (v & 1) ? (v >> 1) : ((v >> 1) ^ 0xEDB88320u);
        table[value] = v;
    }
    return table;
}

// Computed by the compiler, so there is nothing to build at start-up.
constexpr std::array<u32, 256> CrcTable = BuildCrcTable();

}  // namespace

u32 Crc32(const u8* bytes, std::size_t count)
{
    u32 check = 0;
    for (std::size_t i = 0; i < count; i++)
        check = CrcTable[(bytes[i] ^ check) & 255] ^ (check >> 8);
    return check;
}
