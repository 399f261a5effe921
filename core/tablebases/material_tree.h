// MaterialTree: turns the piece counts of a position into the signed id of its registered material
// class (+id: White is the class's first-named side; -id: Black is, the colours reversed).
#pragma once

#include "core/board/position.h"
#include "core/tablebases/descriptors.h"

// Lays out the whole tree, every leaf empty, once; a second call does nothing.
void BuildMaterialTree();

// Empties every leaf again, so that a new registration starts from no class.
void ClearMaterialTree();

// Enters the class of `descriptor` under its material and, unless the class is symmetric, under the
// material with the sides exchanged (as -id). False when its counts do not fit the tree.
bool EnterMaterialKey(const TablebaseDescriptor& descriptor);

// The signed class value for White's pawn..queen counts followed by Black's, or 0 when no class is
// entered for that material (more than four pieces besides the kings included).
i32 LookupMaterialKey(const int counts[10]);

// The same for the material of a position.
i32 LookupMaterialKey(const CPosition& p);
