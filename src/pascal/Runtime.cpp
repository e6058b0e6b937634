#include "pascal/Runtime.h"

namespace Pascal {

void RuntimeError(const QString& message, TPos pos) { throw EScriptRuntime(message, pos); }

TValue* TValueStack::Push(int count, TMark& mark) {
    mark = {FBlock, FTop};
    if (FBlock < 0 || FTop + count > FBlocks[FBlock].Size) {
        // next block that is large enough; frames never straddle blocks
        int next = FBlock + 1;
        while (next < int(FBlocks.size()) && FBlocks[next].Size < count) ++next;
        if (next >= int(FBlocks.size())) {
            TBlock b;
            b.Size = std::max(BlockSize, count);
            b.Slots.reset(new TValue[b.Size]);
            FBlocks.push_back(std::move(b));
            next = int(FBlocks.size()) - 1;
        }
        FBlock = next;
        FTop = 0;
    }
    TValue* frame = FBlocks[FBlock].Slots.get() + FTop;
    FTop += count;
    return frame;
}

void TValueStack::Pop(const TMark& mark) {
    // Slots are cleared on the way out so a fresh frame always starts zeroed.
    TValue* cells = FBlocks[FBlock].Slots.get();
    int from = FBlock == mark.Block ? mark.Top : 0;
    for (int i = from; i < FTop; ++i) cells[i].Clear();
    FBlock = mark.Block;
    FTop = mark.Top;
}

}  // namespace Pascal
