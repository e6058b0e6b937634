/*
 * Keeps one exchange module and one progress holder for each session data module. Both live in a
 * QObject child of the data module, found again by its object name and created when missing, so no
 * global variable has to be reset between sessions. Without a data module every call raises.
 */
#include "exchange/ExchangeModule.h"

#include "exchange/Uexchange.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"

#include <QObject>

#include <memory>

namespace {

const char kHolderName[] = "ExchangeModuleHolder";

// What the exchange keeps per data module: a child of it, so both go when the session's data
// module goes.
class TExchangeHolder : public QObject {
public:
    explicit TExchangeHolder(TDM* dm) : QObject(dm) { setObjectName(QLatin1String(kHolderName)); }
    // The module goes before the progress holder it reports to.
    ~TExchangeHolder() override { Module.reset(); }

    TProgress Progress;
    std::unique_ptr<TDMExchange> Module;
};

TDM& CurrentDM()
{
    TDM* dm = DM();
    if (dm == nullptr)
        throw Exception(QStringLiteral("The exchange needs an open session"));
    return *dm;
}

TExchangeHolder& HolderOf(TDM& dm)
{
    // The holder class has no Q_OBJECT macro, so dynamic_cast checks the type; a child that merely
    // has the same name is passed over.
    for (QObject* child : dm.children())
        if (child->objectName() == QLatin1String(kHolderName))
            if (auto* holder = dynamic_cast<TExchangeHolder*>(child))
                return *holder;
    // The data module is the parent and deletes the holder, so callers only borrow the reference.
    return *new TExchangeHolder(&dm);
}

}  // namespace

TDMExchange& ExchangeModule()
{
    TDM& dm = CurrentDM();
    TExchangeHolder& holder = HolderOf(dm);
    if (!holder.Module) {
        TExchangeContext context;
        context.Conn = &dm.Conn();
        context.AppName = AppName();
        context.AppCaption = AppCaption();
        context.Progress = &holder.Progress;
        TDM* owner = &dm;
        context.GenId = [owner](const QString& tableName, int extra) {
            return qint64(owner->Generator().GenTableId(tableName, extra));
        };
        // Stored only once construction has succeeded.
        holder.Module = std::make_unique<TDMExchange>(std::move(context));
    }
    return *holder.Module;
}

// Creates the holder when needed but not the module, so a display can be attached before any
// exchange runs.
TProgress& SessionProgress() { return HolderOf(CurrentDM()).Progress; }
