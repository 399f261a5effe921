// MaxTablebasePieces: the largest number of pieces (kings included) for which tablebase files were
// registered at start-up; 0 while none are, and then nothing is probed, neither at the root nor in
// the search.
#pragma once

#include "core/types.h"

extern i32 MaxTablebasePieces;
