#include "core/tablebases/tablebase_probe.h"

#include "core/tablebases/block_cache.h"
#include "core/tablebases/descriptors.h"
#include "core/tablebases/material_tree.h"
#include "core/tablebases/tablebase_board.h"

bool ProbeTablebase(const CPosition& position, i32& score)
{
    // The calculators index by both king squares; a position without them has no entry.
    if (position.whiteKingSq < 0 || position.blackKingSq < 0)
        return false;

    // 1-2. The material class, by ten piece counts; none when nothing is registered for them.
    const i32 classValue = LookupMaterialKey(position);
    if (classValue == 0)
        return false;

    // 3. A negative value: Black plays the class's first-named side.
    const int id = classValue > 0 ? classValue : -classValue;
    const int reversed = classValue < 0 ? 1 : 0;
    const CTablebaseBoard first(position, static_cast<u8>(classValue > 0));
    const CTablebaseBoard second(position, static_cast<u8>(reversed));

    // 4. The tables number an en-passant position only when the capture is on the board: after any
    // other double step the entry is that of the position without the flag.
    const int enPassantSquare = TablebaseEnPassantSquare(position);

    // 5. Table side 0 is the one where the first-named side moves.
    const bool firstNamedToMove = (position.whiteToMove != 0) != (reversed != 0);
    const int side = firstNamedToMove ? 0 : 1;

    // 6. A symmetric class keeps both sides to move in the one file of side 0.
    const TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
    const int fileSide = (descriptor.flags & TablebaseSymmetric) ? 0 : side;
    if (descriptor.fileName[fileSide] == nullptr || descriptor.indexFunction[side] == nullptr)
        return false;

    // 7-8. The entry; illegal, broken and unreadable entries give no answer.
    const u32 index = descriptor.indexFunction[side](first, second, enPassantSquare, reversed);
    const i32 value = ReadTablebaseValue(id, side, index);
    if (value == TablebaseNoValue)
        return false;

    // 9. The table speaks for the side to move in the position: no change of sign.
    if (value > 0)
        score = 2 * value - TablebaseWinOffset;
    else if (value < 0)
        score = 2 * value + TablebaseLossOffset;
    else
        score = 0;
    return true;
}
