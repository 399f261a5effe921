#include "core/tables.h"

int main()
{
    BuildLookupTables();
    return 0;
}
