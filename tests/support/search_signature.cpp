/*
 * Reads semicolon-separated signature lines from the source tree's tests/data directory and
 * replays the lines of one set as fixed-depth searches. Each result is rebuilt as a whole line and
 * compared with the file's line. The six fields are set, depth, FEN, best move, score and node
 * count, in the order the comparison rebuilds them.
 */
#include "tests/support/search_signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/search_runner.h"

std::vector<CSignatureLine> ReadSignatureLines(const char* name, std::size_t fieldCount)
{
    const std::string path = std::string(MAROX_SOURCE_DIR) + "/tests/data/" + name;
    std::ifstream file(path);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::vector<CSignatureLine> lines;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        CSignatureLine entry{line, {}};
        std::stringstream in(line);
        // getline with ';' drops a trailing empty field: "a;b;" gives two fields, not three. Empty
        // middle fields are kept.
        for (std::string field; std::getline(in, field, ';');)
            entry.fields.push_back(field);
        // A line with the wrong count fails the test but is skipped, so the other lines still come
        // back.
        if (entry.fields.size() != fieldCount) {
            ADD_FAILURE() << "not " << fieldCount << " fields: " << line;
            continue;
        }
        lines.push_back(entry);
    }
    return lines;
}

void CheckSearchSignature(const char* set)
{
    int checked = 0;
    // Tables are sized before any search, as SearchFixedDepth requires. The same size on every run
    // keeps node counts comparable.
    EnsureSearchTables(BenchTableMegabytes);
    for (const auto& [line, fields] : ReadSignatureLines("search_signature.txt", 6)) {
        if (fields[0] != set)
            continue;
        auto p = PositionFromFen(fields[2]);
        // std::stoi throws on a depth field that does not start with a number.
        const CFixedSearchResult result = SearchFixedDepth(*p, std::stoi(fields[1]), true);
        // The whole line, so that a deliberate change can be copied into the file.
        const std::string actual = fields[0] + ";" + fields[1] + ";" + fields[2] + ";" +
                                   CoordinateText(result.bestMove) + ";" + std::to_string(result.score) + ";" +
                                   std::to_string(result.nodes);
        EXPECT_EQ(actual, line);
        EXPECT_TRUE(result.restored) << line;
        ++checked;
    }
    // Without this check, a set with no lines, such as a misspelled name, would pass silently.
    EXPECT_GT(checked, 0) << "no " << set << " lines";
}
