// The compiled-in Zobrist constants that BuildLookupTables copies into the key tables.
#pragma once

#include "core/types.h"

extern const u64 ZobristPieceKeyConstants[2][384];
extern const u64 ZobristStateKeyConstants[256];
extern const u64 ZobristSideKeyConstant;
