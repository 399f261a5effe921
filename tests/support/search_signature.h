// The checked-in search signature: fixed-depth searches whose best move, score and node count must
// come out the same on both targets and from run to run.
#pragma once

// Runs every line of tests/data/search_signature.txt whose set is `set` ("quick" or "bench") and
// expects the line back exactly; the searched positions must come back unchanged.
void CheckSearchSignature(const char* set);
