#include "tests/support/search_signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/search_runner.h"

void CheckSearchSignature(const char* set)
{
    const std::string path = std::string(MAROX_SOURCE_DIR) + "/tests/data/search_signature.txt";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::string line;
    int checked = 0;
    EnsureSearchTables(BenchTableMegabytes);
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ';');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 6u) << line;
        if (fields[0] != set)
            continue;
        auto p = PositionFromFen(fields[2]);
        const CFixedSearchResult result = SearchFixedDepth(*p, std::stoi(fields[1]), true);
        // The whole line, so that a deliberate change can be copied into the file.
        const std::string actual = fields[0] + ";" + fields[1] + ";" + fields[2] + ";" +
                                   CoordinateText(result.bestMove) + ";" + std::to_string(result.score) + ";" +
                                   std::to_string(result.nodes);
        EXPECT_EQ(actual, line);
        EXPECT_TRUE(result.restored) << line;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no " << set << " lines";
}
