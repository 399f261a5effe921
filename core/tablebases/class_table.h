// The material classes that Nalimov tablebase files exist for, as compiled in: each class's name,
// flags and file lengths, and its pieces as the index calculators need them.
#pragma once

#include "core/types.h"

// Class flags.
constexpr u32 TablebaseSymmetric = 1;   // one file, the White-to-move one, serves both sides to move
// A separate bit from TablebaseSymmetric, so a row may carry both and each is tested with &. For
// such a class ReadTablebaseValue reads entry i from file bytes 2i and 2i+1 (block i / 4096 at
// offset 2 * (i % 4096)) and skips the single-byte decoding and the kppkp exceptions.
constexpr u32 TablebaseWideValues = 2;  // entries are signed 16-bit little-endian values, not bytes

// Entry 0 is the placeholder "kk"; ids 1-5 have three pieces, 6-35 four, 36-145 five, 146-178 six.
constexpr int TablebaseClassCount = 179;
// The first id of each piece count. Each equals the number of classes below it: ids 6 to 35 are
// the 30 four-piece rows.
constexpr int FirstFourPieceClass = 6;
// Ids 36 to 145 are the 110 five-piece rows. Row 36 is kppkp, which is also the id that
// block_cache.cpp checks for its values that one byte cannot hold.
constexpr int FirstFivePieceClass = 36;
// Ids 146 to 178 are the 33 six-piece rows, which ends at TablebaseClassCount.
constexpr int FirstSixPieceClass = 146;

// The compiled-in part of each class, from which the descriptors and the calculators are generated.
struct TablebaseClassRow {
    // ClassRecipeOf reads the name from its second letter. The next 'k' switches to the second
    // side, and any letter other than n, b, r or q counts as a pawn.
    const char* name;  // "k", the first-named side's pieces, "k", the second's; strongest first
    u32 flags;
    // One length per side to move, [0] then [1], the side numbering ReadTablebaseValue uses. A
    // symmetric row repeats one value, since side 0's file serves both. Six-piece lengths reach
    // about 2.8 billion, which is beyond i32 but within u32.
    u32 expectedLength[2];
};

// The row index is the class id used by the descriptors and the readers, so rows must stay in this
// order. Row 0 ("kk", zero lengths) is never read, because GetTablebaseByte and ReadTablebaseValue
// refuse any id below 1.
inline constexpr TablebaseClassRow TablebaseClassRows[TablebaseClassCount] = {
    {"kk", TablebaseSymmetric, {0u, 0u}},  // 0
    {"kpk", 0, {81664u, 84012u}},  // 1
    {"knk", 0, {26282u, 28644u}},  // 2
    {"kbk", 0, {27243u, 28644u}},  // 3
    {"krk", 0, {27030u, 28644u}},  // 4
    {"kqk", 0, {25629u, 28644u}},  // 5
    {"kpkp", 0, {3863492u, 3863492u}},  // 6
    {"knkp", 0, {4931904u, 4981504u}},  // 7
    {"knkn", TablebaseSymmetric, {1603202u, 1603202u}},  // 8
    {"kbkp", 0, {5112000u, 4981504u}},  // 9
    {"kbkn", 0, {1661823u, 1603202u}},  // 10
    {"kbkb", TablebaseSymmetric, {1661823u, 1661823u}},  // 11
    {"krkp", 0, {5072736u, 4981504u}},  // 12
    {"krkn", 0, {1649196u, 1603202u}},  // 13
    {"krkb", 0, {1649196u, 1661823u}},  // 14
    {"krkr", TablebaseSymmetric, {1649196u, 1649196u}},  // 15
    {"kqkp", 0, {4810080u, 4981504u}},  // 16
    {"kqkn", 0, {1563735u, 1603202u}},  // 17
    {"kqkb", 0, {1563735u, 1661823u}},  // 18
    {"kqkr", 0, {1563735u, 1649196u}},  // 19
    {"kqkq", TablebaseSymmetric, {1563735u, 1563735u}},  // 20
    {"kppk", 0, {1806671u, 1912372u}},  // 21
    {"knpk", 0, {4648581u, 5124732u}},  // 22
    {"knnk", 0, {735304u, 873642u}},  // 23
    {"kbpk", 0, {4817128u, 5124732u}},  // 24
    {"kbnk", 0, {1550620u, 1747284u}},  // 25
    {"kbbk", 0, {789885u, 873642u}},  // 26
    {"krpk", 0, {4779530u, 5124732u}},  // 27
    {"krnk", 0, {1538479u, 1747284u}},  // 28
    {"krbk", 0, {1594560u, 1747284u}},  // 29
    {"krrk", 0, {777300u, 873642u}},  // 30
    {"kqpk", 0, {4533490u, 5124732u}},  // 31
    {"kqnk", 0, {1459616u, 1747284u}},  // 32
    {"kqbk", 0, {1512507u, 1747284u}},  // 33
    {"kqrk", 0, {1500276u, 1747284u}},  // 34
    {"kqqk", 0, {698739u, 873642u}},  // 35
    {"kppkp", 0, {84219361u, 89391280u}},  // 36
    {"kppkn", 0, {108400260u, 115899744u}},  // 37
    {"kppkb", 0, {108400260u, 120132000u}},  // 38
    {"kppkr", 0, {108400260u, 119209296u}},  // 39
    {"kppkq", 0, {108400260u, 113036880u}},  // 40
    {"knpkp", 0, {219921779u, 231758952u}},  // 41
    {"knpkn", 0, {278914860u, 295914240u}},  // 42
    {"knpkb", 0, {278914860u, 306720000u}},  // 43
    {"knpkr", 0, {278914860u, 304369920u}},  // 44
    {"knpkq", 0, {278914860u, 288610560u}},  // 45
    {"knnkp", 0, {137991648u, 149445120u}},  // 46
    {"knnkn", 0, {44118240u, 48096060u}},  // 47
    {"knnkb", 0, {44118240u, 49854690u}},  // 48
    {"knnkr", 0, {44118240u, 49475880u}},  // 49
    {"knnkq", 0, {44118240u, 46912050u}},  // 50
    {"kbpkp", 0, {227896016u, 231758952u}},  // 51
    {"kbpkn", 0, {289027680u, 295914240u}},  // 52
    {"kbpkb", 0, {289027680u, 306720000u}},  // 53
    {"kbpkr", 0, {289027680u, 304369920u}},  // 54
    {"kbpkq", 0, {289027680u, 288610560u}},  // 55
    {"kbnkp", 0, {290989584u, 298890240u}},  // 56
    {"kbnkn", 0, {93037200u, 96192120u}},  // 57
    {"kbnkb", 0, {93037200u, 99709380u}},  // 58
    {"kbnkr", 0, {93037200u, 98951760u}},  // 59
    {"kbnkq", 0, {93037200u, 93824100u}},  // 60
    {"kbbkp", 0, {148223520u, 149445120u}},  // 61
    {"kbbkn", 0, {47393100u, 48096060u}},  // 62
    {"kbbkb", 0, {47393100u, 49854690u}},  // 63
    {"kbbkr", 0, {47393100u, 49475880u}},  // 64
    {"kbbkq", 0, {47393100u, 46912050u}},  // 65
    {"krpkp", 0, {226121876u, 231758952u}},  // 66
    {"krpkn", 0, {286777440u, 295914240u}},  // 67
    {"krpkb", 0, {286777440u, 306720000u}},  // 68
    {"krpkr", 0, {286777440u, 304369920u}},  // 69
    {"krpkq", 0, {286777440u, 288610560u}},  // 70
    {"krnkp", 0, {288692928u, 298890240u}},  // 71
    {"krnkn", 0, {92308740u, 96192120u}},  // 72
    {"krnkb", 0, {92308740u, 99709380u}},  // 73
    {"krnkr", 0, {92308740u, 98951760u}},  // 74
    {"krnkq", 0, {92308740u, 93824100u}},  // 75
    {"krbkp", 0, {299203200u, 298890240u}},  // 76
    {"krbkn", 0, {95673600u, 96192120u}},  // 77
    {"krbkb", 0, {95673600u, 99709380u}},  // 78
    {"krbkr", 0, {95673600u, 98951760u}},  // 79
    {"krbkq", 0, {95673600u, 93824100u}},  // 80
    {"krrkp", 0, {145901232u, 149445120u}},  // 81
    {"krrkn", 0, {46658340u, 48096060u}},  // 82
    {"krrkb", 0, {46658340u, 49854690u}},  // 83
    {"krrkr", 0, {46658340u, 49475880u}},  // 84
    {"krrkq", 0, {46658340u, 46912050u}},  // 85
    {"kqpkp", 0, {214481388u, 231758952u}},  // 86
    {"kqpkn", 0, {272015040u, 295914240u}},  // 87
    {"kqpkb", 0, {272015040u, 306720000u}},  // 88
    {"kqpkr", 0, {272015040u, 304369920u}},  // 89
    {"kqpkq", 0, {272015040u, 288610560u}},  // 90
    {"kqnkp", 0, {273904512u, 298890240u}},  // 91
    {"kqnkn", 0, {87576960u, 96192120u}},  // 92
    {"kqnkb", 0, {87576960u, 99709380u}},  // 93
    {"kqnkr", 0, {87576960u, 98951760u}},  // 94
    {"kqnkq", 0, {87576960u, 93824100u}},  // 95
    {"kqbkp", 0, {283818240u, 298890240u}},  // 96
    {"kqbkn", 0, {90750420u, 96192120u}},  // 97
    {"kqbkb", 0, {90750420u, 99709380u}},  // 98
    {"kqbkr", 0, {90750420u, 98951760u}},  // 99
    {"kqbkq", 0, {90750420u, 93824100u}},  // 100
    {"kqrkp", 0, {281568240u, 298890240u}},  // 101
    {"kqrkn", 0, {90038460u, 96192120u}},  // 102
    {"kqrkb", 0, {90038460u, 99709380u}},  // 103
    {"kqrkr", 0, {90038460u, 98951760u}},  // 104
    {"kqrkq", 0, {90038460u, 93824100u}},  // 105
    {"kqqkp", 0, {131170128u, 149445120u}},  // 106
    {"kqqkn", 0, {41944320u, 48096060u}},  // 107
    {"kqqkb", 0, {41944320u, 49854690u}},  // 108
    {"kqqkr", 0, {41944320u, 49475880u}},  // 109
    {"kqqkq", 0, {41944320u, 46912050u}},  // 110
    {"kpppk", 0, {26061704u, 28388716u}},  // 111
    {"knppk", 0, {102898651u, 114742320u}},  // 112
    {"knnpk", 0, {130135501u, 153741960u}},  // 113
    {"knnnk", 0, {13486227u, 17472840u}},  // 114
    {"kbppk", 0, {106602156u, 114742320u}},  // 115
    {"kbnpk", 0, {274352939u, 307483920u}},  // 116
    {"kbnnk", 0, {43406294u, 52418520u}},  // 117
    {"kbbpk", 0, {139715040u, 153741960u}},  // 118
    {"kbbnk", 0, {44983618u, 52418520u}},  // 119
    {"kbbbk", 0, {15010230u, 17472840u}},  // 120
    {"krppk", 0, {105758666u, 114742320u}},  // 121
    {"krnpk", 0, {272153675u, 307483920u}},  // 122
    {"krnnk", 0, {43056198u, 52418520u}},  // 123
    {"krbpk", 0, {281991360u, 307483920u}},  // 124
    {"krbnk", 0, {90787358u, 104837040u}},  // 125
    {"krbbk", 0, {46242089u, 52418520u}},  // 126
    {"krrpk", 0, {137491197u, 153741960u}},  // 127
    {"krrnk", 0, {44265261u, 52418520u}},  // 128
    {"krrbk", 0, {45873720u, 52418520u}},  // 129
    {"krrrk", 0, {14644690u, 17472840u}},  // 130
    {"kqppk", 0, {100347220u, 114742320u}},  // 131
    {"kqnpk", 0, {258294639u, 307483920u}},  // 132
    {"kqnnk", 0, {40873646u, 52418520u}},  // 133
    {"kqbpk", 0, {267576632u, 307483920u}},  // 134
    {"kqbnk", 0, {86166717u, 104837040u}},  // 135
    {"kqbbk", 0, {43879679u, 52418520u}},  // 136
    {"kqrpk", 0, {265421907u, 307483920u}},  // 137
    {"kqrnk", 0, {85470603u, 104837040u}},  // 138
    {"kqrbk", 0, {88557959u, 104837040u}},  // 139
    {"kqrrk", 0, {43157690u, 52418520u}},  // 140
    {"kqqpk", 0, {123688859u, 153741960u}},  // 141
    {"kqqnk", 0, {39840787u, 52418520u}},  // 142
    {"kqqbk", 0, {41270973u, 52418520u}},  // 143
    {"kqqrk", 0, {40916820u, 52418520u}},  // 144
    {"kqqqk", 0, {12479974u, 17472840u}},  // 145
    {"knnknn", TablebaseSymmetric, {1301488080u, 1301488080u}},  // 146
    {"kbnknn", 0, {2744597400u, 2602976160u}},  // 147
    {"kbbknn", 0, {1398096450u, 1301488080u}},  // 148
    {"kbbkbn", 0, {2796192900u, 2744597400u}},  // 149
    {"kbbkbb", TablebaseSymmetric, {1398096450u, 1398096450u}},  // 150
    {"krnknn", TablebaseWideValues, {2723107830u, 2602976160u}},  // 151
    {"krnkbb", TablebaseWideValues, {2723107830u, 2796192900u}},  // 152
    {"krbknn", TablebaseWideValues, {2822371200u, 2602976160u}},  // 153
    {"krbkbb", 0, {2822371200u, 2796192900u}},  // 154
    {"krrknn", 0, {1376421030u, 1301488080u}},  // 155
    {"krrkbn", 0, {2752842060u, 2744597400u}},  // 156
    {"krrkbb", 0, {1376421030u, 1398096450u}},  // 157
    {"krrkrn", 0, {2752842060u, 2723107830u}},  // 158
    {"krrkrr", TablebaseSymmetric, {1376421030u, 1376421030u}},  // 159
    {"kqnknn", 0, {2583520320u, 2602976160u}},  // 160
    {"kqnkbb", 0, {2583520320u, 2796192900u}},  // 161
    {"kqnkrr", TablebaseWideValues, {2583520320u, 2752842060u}},  // 162
    {"kqbknn", 0, {2677137390u, 2602976160u}},  // 163
    {"kqbkbb", 0, {2677137390u, 2796192900u}},  // 164
    {"kqbkrr", 0, {2677137390u, 2752842060u}},  // 165
    {"kqrknn", 0, {2656134570u, 2602976160u}},  // 166
    {"kqrkbb", 0, {2656134570u, 2796192900u}},  // 167
    {"kqrkrr", 0, {2656134570u, 2752842060u}},  // 168
    {"kqqknn", 0, {1237357440u, 1301488080u}},  // 169
    {"kqqkbn", 0, {2474714880u, 2744597400u}},  // 170
    {"kqqkbb", 0, {1237357440u, 1398096450u}},  // 171
    {"kqqkrn", 0, {2474714880u, 2723107830u}},  // 172
    {"kqqkrb", 0, {2474714880u, 2822371200u}},  // 173
    {"kqqkrr", 0, {1237357440u, 1376421030u}},  // 174
    {"kqqkqn", 0, {2474714880u, 2583520320u}},  // 175
    {"kqqkqb", 0, {2474714880u, 2677137390u}},  // 176
    {"kqqkqr", 0, {2474714880u, 2656134570u}},  // 177
    {"kqqkqq", TablebaseSymmetric, {1237357440u, 1237357440u}},  // 178
};

// A class's pieces as the calculators need them: per side, the groups of like pieces in the order of
// the name (queens, rooks, bishops, knights, pawns).
struct PieceGroup {
    // Compared between neighbouring letters in ClassRecipeOf to decide whether a piece joins the
    // last group.
    int type;  // Pawn..Queen
    // Three for kpppk, knnnk, kbbbk, krrrk and kqqqk, where three like pieces stand together in
    // the name.
    int size;  // 1 to 3
};

// The non-king pieces of one side. Three groups suffice because no row gives a side more than
// three pieces besides its king. For example, kbnpk's first side becomes bishop, knight and pawn,
// three groups of size 1.
struct SideRecipe {
    PieceGroup groups[3];
    // The used prefix of groups; the entries past it stay zero from the value-initialised recipe.
    int groupCount;
    // Kings are not counted, so kbnpk gives 3 and 0, and knnknn gives 2 and 2.
    int pieceCount;
    // Counted within pieceCount as well as here.
    int pawnCount;
};

struct ClassRecipe {
    // Which colour each side is does not enter here; the order is only the order of the letters in
    // the name.
    SideRecipe sides[2];  // [0] first-named side, [1] second-named side
    // Set when either side has a pawn, so kpkp, knkp and kqqpk all set it.
    bool hasPawns;
};

// There is no case for 'k' because ClassRecipeOf skips that letter before calling. Every other
// unlisted letter, 'p' included, falls to Pawn.
constexpr int PieceTypeOfLetter(char letter)
{
    switch (letter) {
    case 'n': return Knight;
    case 'b': return Bishop;
    case 'r': return Rook;
    case 'q': return Queen;
    default: return Pawn;
    }
}

// Usable at compile time. The id is not range-checked, so the caller must pass 0 to 178. Worked
// example for "krpkr": 'r' gives side 0 the group {Rook, 1}, 'p' adds {Pawn, 1} with pawnCount 1
// and hasPawns set, 'k' switches to side 1, and the last 'r' gives side 1 the group {Rook, 1}. The
// result is side 0 with 2 groups and 2 pieces, and side 1 with 1 group and 1 piece.
constexpr ClassRecipe ClassRecipeOf(int id)
{
    // Value-initialised, so every count, group and hasPawns start at zero before the increments
    // below. Row 0 ("kk") returns this recipe unchanged.
    ClassRecipe recipe{};
    const char* name = TablebaseClassRows[id].name;
    int side = 0;
    // Starts at index 1 to pass over the leading king. Only a later 'k' changes the side, and once
    // side is 1 it stays 1 to the end of the name.
    for (int i = 1; name[i] != '\0'; ++i) {
        if (name[i] == 'k') {
            side = 1;
            continue;
        }
        SideRecipe& s = recipe.sides[side];
        const int type = PieceTypeOfLetter(name[i]);
        // Only adjacent equal letters merge, which is enough because names list like pieces
        // together, strongest first. For example, "kqqkqr" gives side 0 one Queen group of size 2.
        // The same type appearing again after a different letter would open a new group.
        if (s.groupCount > 0 && s.groups[s.groupCount - 1].type == type)
            ++s.groups[s.groupCount - 1].size;
        else
            s.groups[s.groupCount++] = PieceGroup{type, 1};
        // Incremented for every non-king letter, so after the loop it equals the sum of the group
        // sizes.
        ++s.pieceCount;
        if (type == Pawn) {
            ++s.pawnCount;
            // Left set once any pawn of either side is seen; it is never cleared.
            recipe.hasPawns = true;
        }
    }
    return recipe;
}
