// Reading a position from the four FEN fields, with the checks that keep every later operation
// safe: a refused text leaves the caller's position untouched and says why.
#pragma once

#include <string>

#include "core/board/position.h"

struct FenResult {
    bool ok;
    std::string reason;  // empty when ok
};

// placement, side ("w" is White, any other word Black), castling ("-" or letters of KQkq) and
// en passant ("-" or a square; only its file is used). Counters are not part of it: the
// position starts with an empty history at ply 0.
FenResult ReadFenFields(const std::string& placement, const std::string& side, const std::string& castling,
                        const std::string& enPassant, CPosition& position);

// A whole FEN line: four fields, the move counters optional and ignored.
FenResult ReadFen(const std::string& fen, CPosition& position);
