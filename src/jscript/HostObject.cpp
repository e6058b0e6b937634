/*
 * Registers a host object's members by exact, case-sensitive name. Adding a known name again
 * replaces its callbacks in place, so names stay unique within each list and keep their first
 * position.
 */
#include "jscript/HostObject.h"

void THostObject::AddMethod(const QString& name, THostFunction method)
{
    for (TMethod& existing : FMethods) {
        if (existing.Name == name) {
            existing.Call = std::move(method);
            return;
        }
    }
    FMethods.append({name, std::move(method)});
}

void THostObject::AddProperty(const QString& name, THostGetter getter, THostSetter setter)
{
    for (TProperty& existing : FProperties) {
        if (existing.Name == name) {
            existing.Get = std::move(getter);
            existing.Set = std::move(setter);
            return;
        }
    }
    FProperties.append({name, std::move(getter), std::move(setter)});
}
