/*
 * Runs script entries of a business object, either one by name or those bound to an event kind. An
 * event call walks the entries and calls RunScript again for each match; a named call sends SQL to
 * ExecSQL and other languages to the installed host. The host and the progress hook live in
 * function-local statics, so they are shared process-wide.
 */
#include "bizobjects/RunScript.h"
#include "bizobjects/PropertyValue.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BusyCursor.h"
#include "meta/MetaSchema.h"
#include "util/UserInteraction.h"

namespace {

TScriptHost& Host()
{
    static TScriptHost host;
    return host;
}

std::function<void()>& HideProgressHook()
{
    static std::function<void()> hook;
    return hook;
}

// Restores the cursor and the views of the data set however the run ends.
class TScriptRunGuard {
public:
    explicit TScriptRunGuard(TDataSet& dataSet) : FDataSet(dataSet)
    {
        BeginBusyCursor();
        FDataSet.DisableControls();
    }
    ~TScriptRunGuard()
    {
        EndBusyCursor();
        FDataSet.EnableControls();
    }

private:
    TDataSet& FDataSet;
};

}  // namespace

void SetScriptHost(TScriptHost host) { Host() = std::move(host); }
bool HasScriptHost() { return bool(Host()); }

void SetHideScriptProgressHook(std::function<void()> hook) { HideProgressHook() = std::move(hook); }

void HideScriptProgress()
{
    if (HideProgressHook())
        HideProgressHook()();
}

QString ScriptHostMissingText(const QString& entryName, const QString& language)
{
    return QStringLiteral("Функция \"%1\": язык сценариев \"%2\" недоступен").arg(entryName, language);
}

void TBizObject::RunScript(const QString& entryName, const TVariantArray& params, int eventKind)
{
    if (entryName.isEmpty()) {
        // Also ends the recursion: an event entry without a name comes back here with kind 0
        // instead of starting the walk again.
        if (eventKind == 0)
            return;
        const QString fieldTypeKey = QString(Meta::PropertyKey::FieldType);
        const QString dataTypeKey = QString(Meta::PropertyKey::DataType);
        // By index: a script may add entries while the walk runs.
        for (size_t i = 0; i < FFields.size(); ++i) {
            // A copy, because entries added by the script may move the container's storage.
            const QString name = FFields[i].Name;
            if (PropertyInteger(GetFieldProperty(name, fieldTypeKey)) == int(Meta::TEntryKind::EventScript)
                && PropertyInteger(GetFieldProperty(name, dataTypeKey)) == eventKind)
                RunScript(name, params, 0);
        }
        return;
    }

    const TVariant languageValue = GetFieldProperty(entryName, QString(Meta::PropertyKey::LinkObject));
    const TVariant textValue = GetFieldProperty(entryName, QString(Meta::PropertyKey::Properties));
    const QString language = languageValue.IsEmptyOrNull() ? QString() : languageValue.AsString();
    const QString text = textValue.IsEmptyOrNull() ? QString() : textValue.AsString();

    // SQL leaves before the guard and the handlers below, so its exceptions reach the caller.
    if (language.toUpper() == QLatin1StringView("SQL")) {
        ExecSQL(text, FDataSet.get());
        return;
    }

    TScriptRunGuard guard(*FDataSet);
    try {
        // Thrown inside the try, so a missing host is shown like other script failures.
        if (!Host())
            throw Exception(ScriptHostMissingText(entryName, language));
        Host()(TScriptRun{this, entryName, language, text, params});
    } catch (const EAbort&) {
        // An abort goes on to the caller without a message, which also ends an event walk. The
        // handlers after it show the failure and return normally, so a walk continues with its
        // next entry.
        throw;
    } catch (const Exception& e) {
        Dialogs().ShowMessage(e.Message());
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QString::fromUtf8(e.what()));
    }
}
