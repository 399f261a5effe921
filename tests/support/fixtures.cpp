#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include "core/tables.h"

void EnsureTables()
{
    static const bool built = [] {
        BuildLookupTables();
        return true;
    }();
    (void)built;
}

std::unique_ptr<CPosition> PositionFromFen(const std::string& fen)
{
    EnsureTables();
    auto position = std::make_unique<CPosition>();
    const FenResult result = ReadFen(fen, *position);
    EXPECT_TRUE(result.ok) << fen << ": " << result.reason;
    return position;
}

int SquareFromName(const char* name)
{
    return (name[0] - 'a') + 8 * (name[1] - '1');
}
