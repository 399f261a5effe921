#include "frontend/game_end.h"

#include "core/board/position_text.h"
#include "core/board/tables.h"
#include "core/engine/root_moves.h"
#include "core/io/output_line.h"
#include "frontend/startup.h"

namespace {

// The plies without a pawn move or a capture that draw the game.
constexpr int FiftyMovePlies = 100;

// The answer to a position the engine must not play in; the game stays as it is.
void RefuseIllegalPosition(CGame& game)
{
    if (game.xboardMode) {
        PrintLine("tellusererror Illegal position");
    } else {
        // The FEN without the command word in front.
        PrintLine("Illegal position: " + PositionToSetboard(game.position).Mid(9));
    }
}

// The result line of a side to move without a move; false when the root list has moves.
bool ReportMateOrStalemate(const CGame& game, i32 rootResult)
{
    if (rootResult == RootCheckmate) {
        PrintLine(game.position.whiteToMove ? "0-1 {Black mates}" : "1-0 {White mates}");
        return true;
    }
    if (rootResult == RootStalemate) {
        PrintLine("1/2-1/2 {Stalemate}");
        return true;
    }
    return false;
}

}  // namespace

bool CheckGameOverBeforeMove(CGame& game)
{
    // 1. The root list of the position, which the move choice then searches.
    const i32 r = BuildRootMoves(game.engine);
    // 2-3. The side to move is mated or stalemated.
    if (ReportMateOrStalemate(game, r))
        return true;
    // A king could be taken: no move of the engine makes sense here, and the root list is not this
    // position's.
    if (r == RootPositionIllegal) {
        RefuseIllegalPosition(game);
        return true;
    }
    return false;
}

bool CheckResign(CGame& game)
{
    // 1. A score at or above the margin plays on.
    if (game.engine.prevScore >= GiveUpMargin)
        return false;
    // 2. An opponent short of time may still lose on the clock.
    if (game.opponentTime < ShortOfTimeSeconds && game.opponentTime < game.ownTime)
        return false;
    // 3. The side the engine searched for gives up.
    PrintLine(game.position.whiteToMove ? "0-1 {White resigned}" : "1-0 {Black resigned}");
    return true;
}

bool CheckGameOverAfterMove(CGame& game)
{
    // 1. The engine is prepared as for a search, since the root list is built again.
    PrepareEngineForSearch(game);
    // 2-4. The opponent to move: mated or stalemated.
    if (ReportMateOrStalemate(game, BuildRootMoves(game.engine)))
        return true;
    // 5. The draws, in this order.
    if (IsThreefoldRepetition(game.position)) {
        PrintLine("1/2-1/2 {Draw by triple repetition}");
        return true;
    }
    if (IsFiftyMoveDraw(game.position)) {
        PrintLine("1/2-1/2 {The 50 moves rule}");
        return true;
    }
    if (IsInsufficientMaterial(game.position)) {
        PrintLine("1/2-1/2 {Insufficient material}");
        return true;
    }
    return false;
}

bool IsThreefoldRepetition(const CPosition& position)
{
    // An irreversible move ends the walk: no position before it can come back.
    int count = 1;
    const u64 key = position.keyHistory[position.ply];
    for (int i = position.ply - 1; i >= 0; --i) {
        if (!IsReversible(position.moveHistory[i]))
            break;
        if (position.keyHistory[i] == key && ++count == 3)
            return true;
    }
    return false;
}

bool IsFiftyMoveDraw(const CPosition& position)
{
    if (position.ply < FiftyMovePlies)
        return false;
    for (int i = position.ply - FiftyMovePlies; i < position.ply; ++i) {
        const CMove move = position.moveHistory[i];
        if (MovingType(move) == Pawn || CapturedType(move) != 0)
            return false;
    }
    return true;
}

bool IsInsufficientMaterial(const CPosition& position)
{
    const int pieces = PopCount(position.allPieces);
    return pieces == 2 || (pieces == 3 && position.minorCount[White] + position.minorCount[Black] == 1);
}
