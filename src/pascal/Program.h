#pragma once
// What a compiled program owns: its types, classes, routines, nodes and global layout.

#include "pascal/Nodes.h"

#include <QHash>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Pascal {

class TPascalEngine;

struct THostVarInfo {
    QString Name;
    TType* Type = nullptr;
    THostHandler Reader, Writer;
};

// The nodes of a program, allocated one after another in large blocks: a program has many small
// nodes that live exactly as long as it does.
class TNodeArena {
public:
    TNodeArena() = default;
    TNodeArena(const TNodeArena&) = delete;
    TNodeArena& operator=(const TNodeArena&) = delete;
    ~TNodeArena()
    {
        for (auto it = FNodes.rbegin(); it != FNodes.rend(); ++it)
            (*it)->~TNode();
    }
    template <class N>
    N* New()
    {
        static_assert(alignof(N) <= alignof(std::max_align_t));
        constexpr size_t size = (sizeof(N) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (FLeft < size) {
            size_t block = std::max<size_t>(BlockSize, size);
            FBlocks.push_back(std::make_unique<std::max_align_t[]>(block / sizeof(std::max_align_t)));
            FNext = reinterpret_cast<char*>(FBlocks.back().get());
            FLeft = block;
        }
        if (FNodes.size() == FNodes.capacity())
            FNodes.reserve(FNodes.size() * 2 + 256);  // the push below cannot throw
        N* n = new (FNext) N();
        FNext += size;
        FLeft -= size;
        FNodes.push_back(n);
        return n;
    }

private:
    static constexpr size_t BlockSize = 64 * 1024;
    std::vector<std::unique_ptr<std::max_align_t[]>> FBlocks;
    std::vector<TNode*> FNodes;
    char* FNext = nullptr;
    size_t FLeft = 0;
};

struct TProgramData {
    TNodeArena Nodes;  // first member: destroyed last, after everything that points at nodes
    std::vector<std::unique_ptr<TType>> Types;
    std::vector<std::unique_ptr<TClassInfo>> Classes;
    std::vector<std::unique_ptr<TFunction>> Functions;
    std::vector<std::unique_ptr<TPropertyInfo>> Properties;
    std::vector<std::unique_ptr<THostVarInfo>> HostVars;
    QHash<QString, TClassInfo*> ClassesByName;  // lower-case
    TClassInfo* ExceptionClass = nullptr;
    int MessageField = 0;
    std::vector<TType*> GlobalTypes;
    TStmt* Main = nullptr;
    QStringList Files;
    TPascalEngine* Engine = nullptr;
};

}  // namespace Pascal
