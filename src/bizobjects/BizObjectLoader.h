#pragma once
// Business objects by name: GetBizObject returns the one object of a name, loading it from the
// metadata on first use (LoadBizObject) and keeping it in the data module's ObjectCache for the
// rest of the run. The loader also creates the object's user operations in ALUserFinctions.

#include "bizobjects/BOClasses.h"

#include <QString>

#include <functional>
#include <memory>

class TDM;
class TBOUserFuncAction;

// The object of that name (case-insensitive), its data set open. An empty name raises
// "Попытка доступа к неименованному объекту". A failed load shows the initialisation error box,
// requests the end of the program and raises again; nothing is cached then.
TBizObject* GetBizObject(TDM& dm, const QString& name);
// The same on the data module of the running program.
TBizObject* GetBizObject(const QString& name);

// Builds a new object of the upper-cased name from the metadata; used by GetBizObject.
std::unique_ptr<TBizObject> LoadBizObject(TDM& dm, const QString& objectName);

// Frees every cached object; each is rebuilt from the metadata on its next request.
void ClearObjectCache(TDM& dm);

// The execution of a user operation: the entry's script on the action's object, then the script
// progress hidden. A silent abort ends it quietly; other failures are raised.
void UserScriptActionExecute(TDM& dm, TBOUserFuncAction& action);

// The application hint shown while an object reads its columns ("Загрузка данных: " + caption),
// cleared with an empty text afterwards.
void SetApplicationHintHook(std::function<void(const QString&)> hook);
// Asked to end the program after an object failed to load. Without a hook a running event loop
// is asked to quit.
void SetTerminationRequestHook(std::function<void()> hook);
// Failures of a user operation started from its action (other than a silent abort) go here;
// without a hook they are shown in the error box.
void SetUserOperationErrorHook(std::function<void(const Exception&)> hook);
