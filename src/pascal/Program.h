#pragma once
// What a compiled program owns: its types, classes, routines, nodes and global layout.

#include "pascal/Nodes.h"

#include <QHash>
#include <memory>
#include <vector>

namespace Pascal {

class TPascalEngine;

struct THostVarInfo {
    QString Name;
    TType* Type = nullptr;
    THostHandler Reader, Writer;
};

struct TProgramData {
    std::vector<std::unique_ptr<TNode>> Nodes;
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
