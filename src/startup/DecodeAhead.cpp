#include "startup/DecodeAhead.h"

#include "startup/Settings.h"
#include "startup/WorkingCopy.h"
#include "util/dbfs.h"

#include <QFileInfo>

#include <future>
#include <mutex>

namespace DecodeAhead {

namespace {

struct TAhead {
    QString DataFilePath;
    QByteArray Key;
    std::unique_ptr<TWorkingCopy> Copy;
    std::future<void> Done;
};

std::mutex GLock;
std::unique_ptr<TAhead> GAhead;

std::unique_ptr<TAhead> Release()
{
    std::lock_guard<std::mutex> hold(GLock);
    return std::move(GAhead);
}

}  // namespace

void Begin(const QString& dataFilePath)
{
    Discard();
    auto ahead = std::make_unique<TAhead>();
    try {
        const TSettings settings = TSettings::Load();
        if (!settings.DatabaseServer().isEmpty() || !settings.DatabaseFile().isEmpty())
            return;
        const std::optional<QString> passPhrase = settings.DataFilePassPhrase();
        const QFileInfo file(dataFilePath);
        if (!passPhrase || !file.isFile() || file.size() == 0)
            return;
        ahead->DataFilePath = dataFilePath;
        ahead->Key = PassPhraseBytes(*passPhrase);
        ahead->Copy = TWorkingCopy::Prepare();
    } catch (...) {
        return;  // the session meets the same failure and says what it is
    }
    const QString destination = ahead->Copy->Path();
    // The copy dies with the session: no wait for the disk, every write still checked.
    ahead->Done = std::async(std::launch::async, [source = ahead->DataFilePath, destination, key = ahead->Key] {
        DecodeDataFile(source, destination, key, TFileSync::Volatile);
    });
    std::lock_guard<std::mutex> hold(GLock);
    GAhead = std::move(ahead);
}

TTaken Take(const QString& dataFilePath, const QByteArray& key)
{
    std::unique_ptr<TAhead> ahead = Release();
    TTaken taken;
    if (!ahead)
        return taken;
    try {
        ahead->Done.get();
    } catch (...) {
        taken.Failure = std::current_exception();
    }
    if (ahead->DataFilePath != dataFilePath || ahead->Key != key)
        return {};  // decoded for another session: its copy goes with it
    taken.Copy = std::move(ahead->Copy);
    return taken;
}

void Discard()
{
    std::unique_ptr<TAhead> ahead = Release();
    if (ahead && ahead->Done.valid())
        ahead->Done.wait();
}

}  // namespace DecodeAhead
