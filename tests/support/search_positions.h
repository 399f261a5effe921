// The positions of the search benchmark and of the search signature: middle games and endings,
// each with the depth the benchmark searches it to.
#pragma once

struct CSearchBenchPosition {
    const char* fen;
    bool middlegame;
    int depth;
};

inline constexpr CSearchBenchPosition SearchBenchPositions[] = {
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", true, 8},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", true, 8},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", true, 8},
    {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -", true, 8},
    {"rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq -", true, 8},
    {"r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b - -", true, 8},
    {"2r2rk1/pp1bqpp1/2n1p2p/3pP3/3P4/P1PB1N2/5PPP/R2Q1RK1 w - -", true, 8},
    {"8/5pk1/6p1/1p1r3p/1P5P/6P1/5PK1/2R5 b - -", false, 11},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", false, 11},
    {"8/8/3p4/4r3/2RKP3/5k2/8/8 b - -", false, 11},
    {"6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - -", false, 11},
    {"2K5/p7/7P/5pR1/8/5k2/r7/8 w - -", false, 11},
};
