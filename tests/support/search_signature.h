// The checked-in search signature: fixed-depth searches whose best move, score and node count must
// come out the same on both targets and from run to run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A data line of a signature file and its fields (the texts between ";").
struct CSignatureLine {
    std::string line;
    std::vector<std::string> fields;
};

// The data lines of tests/data/`name`, empty lines and "#" comments skipped. A file that cannot be
// read, or a line without exactly `fieldCount` fields, fails the test.
std::vector<CSignatureLine> ReadSignatureLines(const char* name, std::size_t fieldCount);

// Runs every line of tests/data/search_signature.txt whose set is `set` ("quick" or "bench") and
// expects the line back exactly; the searched positions must come back unchanged.
void CheckSearchSignature(const char* set);
