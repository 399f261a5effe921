#include "core/tablebases/block_cache.h"

#include <cstdint>
#include <new>

#include "platform/file.h"

constinit i32 TablebaseCacheBlockCount = 0;
constinit DecodeState* TablebaseDecodeState = nullptr;

namespace {

// The records at the start of the pool, their slots after them; never allocated or freed.
alignas(64) u8 CachePool[TablebaseCachePoolBytes];
TablebaseCacheBlock* Records = nullptr;

// Use list, oldest to newest through `newer`; free list through `older`.
TablebaseCacheBlock* Oldest = nullptr;
TablebaseCacheBlock* Newest = nullptr;
TablebaseCacheBlock* FreeList = nullptr;

TablebaseBlockLoader BlockLoader = &LoadTablebaseBlock;

// kppkp with Black to move: entries whose values one byte cannot hold.
constexpr int KppkpId = 36;
constexpr u32 KppkpLongLosses[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
constexpr i32 KppkpLongLossValue = -32639;

TablebaseCacheBlock*& ChainHead(const TablebaseCacheBlock& record)
{
    return TablebaseDescriptors[record.classId].hashHeads[record.side][record.block % TablebaseChainCount];
}

void UnlinkFromUseList(TablebaseCacheBlock* record)
{
    (record->older ? record->older->newer : Oldest) = record->newer;
    (record->newer ? record->newer->older : Newest) = record->older;
    record->older = record->newer = nullptr;
}

void AppendAsNewest(TablebaseCacheBlock* record)
{
    record->older = Newest;
    record->newer = nullptr;
    (Newest ? Newest->newer : Oldest) = record;
    Newest = record;
}

void UnlinkFromChain(TablebaseCacheBlock* record)
{
    (record->chainPrev ? record->chainPrev->chainNext : ChainHead(*record)) = record->chainNext;
    if (record->chainNext)
        record->chainNext->chainPrev = record->chainPrev;
    record->chainNext = record->chainPrev = nullptr;
}

void PushOnChain(TablebaseCacheBlock* record)
{
    TablebaseCacheBlock*& head = ChainHead(*record);
    record->chainPrev = nullptr;
    record->chainNext = head;
    if (head)
        head->chainPrev = record;
    head = record;
}

// A record for a new block: a free one, or the least recently used.
TablebaseCacheBlock* TakeRecord()
{
    if (FreeList) {
        TablebaseCacheBlock* record = FreeList;
        FreeList = record->older;
        record->older = nullptr;
        return record;
    }
    TablebaseCacheBlock* record = Oldest;
    UnlinkFromUseList(record);
    UnlinkFromChain(record);
    return record;
}

// The block of the side cannot be had: the record is free again and the side is not probed again.
i32 GiveUpSide(TablebaseCacheBlock* record, TablebaseDescriptor& descriptor, int side)
{
    record->older = FreeList;
    record->newer = record->chainNext = record->chainPrev = nullptr;
    FreeList = record;
    delete[] descriptor.fileName[side];
    descriptor.fileName[side] = nullptr;
    if (descriptor.file[side]) {
        std::fclose(descriptor.file[side]);
        descriptor.file[side] = nullptr;
    }
    return TablebaseNoValue;
}

i32 SignedByteAt(const TablebaseCacheBlock& record, u32 offset)
{
    if (offset >= record.validBytes)
        return TablebaseNoValue;
    return static_cast<std::int8_t>(record.data[offset]);
}

// A table byte in the probe's scale.
i32 DecodeTableByte(i32 b)
{
    if (b == 0)
        return 0;
    if (b == 127)
        return TablebaseNoValue;
    if (b == -127)
        return -32640;
    if (b == -128)
        return 32640;
    return b > 0 ? b + 32640 : b - 32640;
}

}  // namespace

void LayOutTablebaseCache()
{
    Newest = nullptr;
    for (int i = 0; i < TablebaseCacheBlocks; ++i)
        new (CachePool + i * sizeof(TablebaseCacheBlock)) TablebaseCacheBlock{};
    Records = std::launder(reinterpret_cast<TablebaseCacheBlock*>(CachePool));
    TablebaseCacheBlockCount = TablebaseCacheBlocks;
    ResetTablebaseCache();
}

void ResetTablebaseCache()
{
    // 1. Files are opened again on first use.
    CloseTablebaseFiles();
    if (TablebaseCacheBlockCount == 0)
        return;

    // 2. Every record free, in pool order, each with its own slot.
    u8* const slots = CachePool + TablebaseCacheBlockCount * sizeof(TablebaseCacheBlock);
    for (int i = 0; i < TablebaseCacheBlockCount; ++i) {
        TablebaseCacheBlock& record = Records[i];
        record.data = slots + static_cast<std::size_t>(i) * TablebaseSlotBytes;
        record.newer = record.chainNext = record.chainPrev = nullptr;
        record.older = i + 1 < TablebaseCacheBlockCount ? &Records[i + 1] : nullptr;
        record.validBytes = 0;
    }

    // 3. Every chain of every registered side empty.
    for (int id = 1; id < TablebaseClassCount; ++id)
        for (TablebaseCacheBlock** heads : TablebaseDescriptors[id].hashHeads)
            if (heads)
                for (int b = 0; b < TablebaseChainCount; ++b)
                    heads[b] = nullptr;

    Oldest = Newest = nullptr;
    FreeList = &Records[0];
}

i32 GetTablebaseByte(int id, int side, u32 block, u32 offset)
{
    if (TablebaseCacheBlockCount == 0 || id < 1 || id >= TablebaseClassCount || side < 0 || side > 1 ||
        offset >= TablebaseBlockBytes)
        return TablebaseNoValue;
    TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
    if (descriptor.hashHeads[side] == nullptr)
        return TablebaseNoValue;

    // 1. The chain of the block's bucket belongs to this class side: only the number is compared.
    TablebaseCacheBlock* record = descriptor.hashHeads[side][block % TablebaseChainCount];
    while (record && record->block != block)
        record = record->chainNext;

    // 2. A hit becomes the newest block and the head of its chain.
    if (record) {
        if (record != Newest) {
            UnlinkFromUseList(record);
            AppendAsNewest(record);
        }
        if (record->chainPrev) {
            UnlinkFromChain(record);
            PushOnChain(record);
        }
        return SignedByteAt(*record, offset);
    }

    // 3. A miss takes a free record or the least recently used one.
    record = TakeRecord();
    record->classId = id;
    record->side = side;
    record->block = block;
    record->validBytes = 0;

    // 4. The file is opened on first use; when handles run out, all are closed and it is tried again.
    if (descriptor.file[side] == nullptr) {
        if (descriptor.fileName[side] == nullptr)
            return GiveUpSide(record, descriptor, side);
        descriptor.file[side] = platform::OpenFileForReading(descriptor.fileName[side]);
        if (descriptor.file[side] == nullptr) {
            CloseTablebaseFiles();
            descriptor.file[side] = platform::OpenFileForReading(descriptor.fileName[side]);
        }
        if (descriptor.file[side] == nullptr)
            return GiveUpSide(record, descriptor, side);
    }

    // 5. The slot is filled from the file.
    if (!BlockLoader(descriptor, side, block, record->data, record->validBytes))
        return GiveUpSide(record, descriptor, side);

    // 6. The new block is the newest and heads its chain.
    AppendAsNewest(record);
    PushOnChain(record);
    return SignedByteAt(*record, offset);
}

bool LoadTablebaseBlock(TablebaseDescriptor& descriptor, int side, u32 block, u8* slot, u32& validBytes)
{
    std::FILE* file = descriptor.file[side];
    validBytes = 0;
    if (file == nullptr)
        return false;
    if (const CompressedFileInfo* information = descriptor.decodeInfo[side]) {
        // A damaged block is refused whole: its bytes are not to be trusted.
        if (TablebaseDecodeState == nullptr ||
            LoadCompressedBlock(*TablebaseDecodeState, *information, file, block, slot) != CompressedFileOk)
            return false;
        validBytes = BlockUncompressedSize(*information, block);
        return true;
    }
    // A plain file: the last block may be short; only a read error gives the side up.
    if (!platform::SeekFile(file, u64{block} * TablebaseBlockBytes))
        return false;
    const std::size_t read = std::fread(slot, 1, TablebaseBlockBytes, file);
    if (read < TablebaseBlockBytes && std::ferror(file))
        return false;
    validBytes = static_cast<u32>(read);
    return true;
}

TablebaseBlockLoader SetTablebaseBlockLoader(TablebaseBlockLoader loader)
{
    const TablebaseBlockLoader previous = BlockLoader;
    BlockLoader = loader ? loader : &LoadTablebaseBlock;
    return previous;
}

i32 ReadTablebaseValue(int id, int side, u32 index)
{
    if (id < 1 || id >= TablebaseClassCount || side < 0 || side > 1)
        return TablebaseNoValue;
    const TablebaseDescriptor& descriptor = TablebaseDescriptors[id];

    // 1. A symmetric class has one file for both sides to move.
    if (descriptor.flags & TablebaseSymmetric)
        side = 0;

    // 2. Only a registered side of a laid-out cache, and only an index its file holds.
    if (TablebaseCacheBlockCount == 0 || descriptor.hashHeads[side] == nullptr)
        return TablebaseNoValue;
    if (index >= descriptor.tableEntries[side])
        return TablebaseNoValue;

    // 3. A 16-bit class: two bytes, the low one first.
    if (descriptor.flags & TablebaseWideValues) {
        const u32 block = index / (TablebaseBlockBytes / 2);
        const u32 offset = 2 * (index % (TablebaseBlockBytes / 2));
        const i32 low = GetTablebaseByte(id, side, block, offset);
        if (low == TablebaseNoValue)
            return TablebaseNoValue;
        const i32 high = GetTablebaseByte(id, side, block, offset + 1);
        if (high == TablebaseNoValue)
            return TablebaseNoValue;
        return high * 256 + (low & 255);
    }

    // 4. The entries of kppkp that a byte cannot hold.
    if (id == KppkpId && side == 1)
        for (const u32 longLoss : KppkpLongLosses)
            if (index == longLoss)
                return KppkpLongLossValue;

    // 5. One byte, decoded.
    const i32 b = GetTablebaseByte(id, side, index / TablebaseBlockBytes, index % TablebaseBlockBytes);
    if (b == TablebaseNoValue)
        return TablebaseNoValue;
    return DecodeTableByte(b);
}
