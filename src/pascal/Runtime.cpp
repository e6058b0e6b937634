#include "pascal/Runtime.h"

namespace Pascal {

void RuntimeError(const QString& message, TPos pos) { throw EScriptRuntime(message, pos); }

TValue* TValueStack::PushNewBlock(int count) {
    // next block that is large enough; frames never straddle blocks
    int next = FBlock + 1;
    while (next < int(FBlocks.size()) && FBlocks[next].Size < count) ++next;
    if (next >= int(FBlocks.size())) {
        TBlock b;
        b.Size = std::max(BlockSize, count);
        b.Cells.reset(new TValue[b.Size]);
        FBlocks.push_back(std::move(b));
        next = int(FBlocks.size()) - 1;
    }
    SwitchBlock(next);
    FTop = count;
    return FCells;
}

void TValueStack::SwitchBlock(int block) {
    FBlock = block;
    FCells = block >= 0 ? FBlocks[block].Cells.get() : nullptr;
    FSize = block >= 0 ? FBlocks[block].Size : 0;
}

}  // namespace Pascal
