// The check word of a compressed tablebase file's header.
#pragma once

#include <cstddef>

#include "core/types.h"

// Table-driven CRC with the reflected polynomial 0xEDB88320, but with the table's XOR taken when
// the shifted-out bit is 0 (not 1 as in the common CRC-32), starting from 0 and without a final
// inversion. Crc32("abc") is 0xCADBBEC2. The file format depends on exactly this variant.
u32 Crc32(const u8* bytes, std::size_t count);
