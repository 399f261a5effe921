#include "core/tablebases/descriptors.h"

#include <utility>

#include "core/tablebases/index_pawnless.h"
#include "core/tablebases/index_pawns.h"

namespace {

// One row of the table: the compiled-in part of the class and its two calculators, generated from
// the class's pieces by the template of its kind.
template <int Id>
constexpr TablebaseDescriptor MakeDescriptor()
{
    TablebaseDescriptor descriptor{};
    const TablebaseClassRow& row = TablebaseClassRows[Id];
    descriptor.id = Id;
    descriptor.flags = row.flags;
    for (int i = 0; row.name[i] != '\0'; ++i)
        descriptor.name[i] = row.name[i];
    descriptor.expectedLength[0] = row.expectedLength[0];
    descriptor.expectedLength[1] = row.expectedLength[1];
    if constexpr (Id == 0) {
        // The placeholder: never registered, never probed.
    } else if constexpr (ClassRecipeOf(Id).hasPawns) {
        descriptor.indexFunction[0] = &PawnIndex<Id, 0>;
        descriptor.indexFunction[1] = &PawnIndex<Id, 1>;
    } else {
        descriptor.indexFunction[0] = &PawnlessIndex<Id, 0>;
        descriptor.indexFunction[1] = &PawnlessIndex<Id, 1>;
    }
    return descriptor;
}

template <std::size_t... Ids>
constexpr std::array<TablebaseDescriptor, TablebaseClassCount> MakeDescriptorTable(std::index_sequence<Ids...>)
{
    return {{MakeDescriptor<static_cast<int>(Ids)>()...}};
}

}  // namespace

constinit std::array<TablebaseDescriptor, TablebaseClassCount> TablebaseDescriptors =
    MakeDescriptorTable(std::make_index_sequence<TablebaseClassCount>());

void CloseTablebaseFiles()
{
    for (int id = 1; id < TablebaseClassCount; ++id)
        for (std::FILE*& file : TablebaseDescriptors[id].file) {
            if (file != nullptr)
                std::fclose(file);
            file = nullptr;
        }
}
