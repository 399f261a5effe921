#include "core/tablebases/tablebase_limit.h"

// Registration at start-up sets it; until tablebase files are registered there are none.
constinit i32 MaxTablebasePieces = 0;
