#pragma once
// Static types, classes and routines as the compiler resolves them. A compiled program owns all
// of them; executing nodes only read them.

#include "pascal/Runtime.h"
#include "pascal/HostUnit.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Pascal {

struct TStmt;
struct TExpr;
class TCallInfo;

enum class TKind : quint8 {
    Void,
    Integer,
    Float,
    Boolean,
    String,
    Char,
    Variant,
    Enum,
    Class,
    ClassRef,
    Record,
    StaticArray,
    DynArray,
    Nil,
    OpenArray,
    Set,  // set of ordinal values in Low..High: a bit mask in I, bit n for the value n (0..63);
          // Wide sets (values up to 255) keep 16 characters of 16 bits each in S, none when empty
    Proc  // procedural type: the routine in Ptr, for "of object" the object in H (nil: Ptr null)
};

struct TFieldInfo {
    QString Name;
    TType* Type = nullptr;
    int Index = 0;
};

struct TType {
    TKind Kind = TKind::Void;
    QString Name;
    TType* Elem = nullptr;           // arrays
    qint64 Low = 0, High = -1;       // static arrays, enumerations
    TClassInfo* Class = nullptr;     // Class, ClassRef
    std::vector<TFieldInfo> Fields;  // Record
    QStringList EnumNames;           // Enum: names by value order
    std::vector<qint64> EnumValues;
    TFunction* Signature = nullptr;  // Proc: parameters and result
    bool OfObject = false;           // Proc: a method of an object
    TClassInfo* Members = nullptr;   // Record: its methods, properties and class variables
    bool Wide = false;               // Set: 256 bits in S instead of 64 in I

    bool IsOrdinal() const
    {
        return Kind == TKind::Integer || Kind == TKind::Boolean || Kind == TKind::Char || Kind == TKind::Enum;
    }
    bool IsValueCompound() const { return Kind == TKind::Record || Kind == TKind::StaticArray; }
    qint64 Count() const { return High - Low + 1; }
    bool IsRanged() const { return High >= Low; }  // Integer and Char types: subranges, Byte, Word...
    const TFieldInfo* FindField(const QString& name) const;
};

struct TParamInfo {
    QString Name;
    TType* Type = nullptr;
    enum class TMode : quint8 { Value, Var, Const, Out } Mode = TMode::Value;
    bool HasDefault = false;
    TValue Default;
    TExpr* DefaultExpr = nullptr;
    bool ByRef() const { return Mode == TMode::Var || Mode == TMode::Out; }
};

// Handler of a routine the host implements: reads arguments by name, sets the result.

struct TFunction {
    QString Name;
    TPos Pos;
    std::vector<TParamInfo> Params;
    TType* ResultType = nullptr;  // nullptr: procedure
    TClassInfo* Class = nullptr;  // methods
    enum class TMethodKind : quint8 { None, Normal, Constructor, Destructor, ClassMethod } MethodKind = TMethodKind::None;
    bool IsVirtual = false, IsAbstract = false, IsOverride = false, IsForward = false, Defined = false;
    bool IsOverload = false;
    int VSlot = -1;
    int Level = 0;  // 0: global routine or method; nested routines count up
    TFunction* Outer = nullptr;
    int FrameSize = 0;
    qint64 LocalCells = 0;
    int SelfSlot = -1;  // methods: slot 0
    int LinkSlot = -1;  // nested routines: the enclosing frame
    int ResultSlot = -1;
    int FirstParamSlot = 0;
    std::vector<std::pair<int, TType*>> Inits;  // slots holding records or static arrays
    TStmt* Body = nullptr;
    THostHandler Host;  // host routines and methods
};

struct TPropertyInfo {
    QString Name;
    TType* Type = nullptr;
    const TFieldInfo* ReadField = nullptr;
    TFunction* ReadMethod = nullptr;
    const TFieldInfo* WriteField = nullptr;
    TFunction* WriteMethod = nullptr;
    std::vector<TParamInfo> Indexes;  // array properties
    bool HasIndex = false;            // "index N" properties
    qint64 IndexValue = 0;
    bool IsDefault = false;
    THostHandler HostRead, HostWrite;  // host classes
};

struct TClassInfo {
    QString Name;
    TClassInfo* Parent = nullptr;
    TType* Type = nullptr;                              // the class type
    TType* RefType = nullptr;                           // "class of" this class
    std::vector<TFieldInfo> Fields;                     // all fields, inherited first
    QHash<QString, TFunction*> Methods;                 // lower-case name -> own methods
    QHash<QString, std::vector<TFunction*>> Overloads;  // lower-case name -> own methods marked overload
    QHash<QString, TPropertyInfo*> Properties;          // lower-case name -> own properties
    std::vector<TFunction*> VMT;
    TPropertyInfo* DefaultProperty = nullptr;
    bool IsForward = false;
    bool IsExternal = false;  // declared by the host
    bool IsException = false;
    TType* RecordType = nullptr;  // the members of a record type (no parent, no objects)

    bool InheritsFrom(const TClassInfo* other) const
    {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c == other)
                return true;
        return false;
    }
    TFunction* FindMethod(const QString& lowerName) const
    {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (auto f = c->Methods.value(lowerName))
                return f;
        return nullptr;
    }
    // The methods a call by this name may mean: own overloads, then inherited ones not hidden.
    std::vector<TFunction*> FindMethods(const QString& lowerName) const
    {
        std::vector<TFunction*> r;
        for (const TClassInfo* c = this; c; c = c->Parent) {
            auto it = c->Overloads.constFind(lowerName);
            if (it != c->Overloads.cend()) {
                for (TFunction* f : *it) {
                    bool shadowed = false;
                    for (TFunction* g : r)
                        shadowed = shadowed || (g->VSlot >= 0 && g->VSlot == f->VSlot);
                    if (!shadowed)
                        r.push_back(f);
                }
                continue;
            }
            if (TFunction* f = c->Methods.value(lowerName)) {
                bool shadowed = false;
                for (TFunction* g : r)
                    shadowed = shadowed || (g->VSlot >= 0 && g->VSlot == f->VSlot);
                if (!shadowed)
                    r.push_back(f);
                if (!f->IsOverload)
                    break;
            }
        }
        return r;
    }
    TPropertyInfo* FindProperty(const QString& lowerName) const
    {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (auto p = c->Properties.value(lowerName))
                return p;
        return nullptr;
    }
    const TFieldInfo* FindField(const QString& lowerName) const
    {
        for (auto it = Fields.rbegin(); it != Fields.rend(); ++it)
            if (it->Name.compare(lowerName, Qt::CaseInsensitive) == 0)
                return &*it;
        return nullptr;
    }
    TPropertyInfo* FindDefaultProperty() const
    {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c->DefaultProperty)
                return c->DefaultProperty;
        return nullptr;
    }
};

// Initial value of a cell of this type: fresh records and static arrays, zero otherwise.
void InitValue(TValue& v, const TType* type);
// Copy for assignment: records and static arrays are values and are copied deeply.
void CopyValue(TValue& target, const TValue& source, const TType* type);

}  // namespace Pascal
