// CHints: the compiled-in move hints. Preferred moves that are played in given positions before
// the opening book is asked, (position, move) pairs that are never taken from the book, and moves
// that are never taken from the book in any position. Used only while use_hints is on.
#pragma once

#include "core/board/move.h"
#include "core/types.h"
#include "platform/carray.h"

struct CHintsEntry {
    u64 key = 0;    // hashKey of the position
    CMove move = 0;
};

class CHints {
public:
    // Fills the three lists. The keys come from replaying each hint's moves from the initial
    // position, so the lookup tables must be built first.
    CHints();

    // True when (key, move) is one of the avoided pairs.
    bool IsAvoided(u64 key, CMove move) const;
    // The preferred move of the position with this key, or 0.
    CMove PreferredMove(u64 key) const;

    // Both entry lists are sorted by key (unsigned); an entry whose key equals an earlier one
    // stands in front of it. The lists never change after construction.
    CArray<CHintsEntry, CHintsEntry> hintMoves;     // the move to play in the position
    CArray<CHintsEntry, CHintsEntry> avoidedHints;  // the move never taken from the book there
    CArray<CMove, CMove> avoidedMoves;              // never taken from the book anywhere
};
