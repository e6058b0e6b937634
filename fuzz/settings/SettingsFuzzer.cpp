// Any bytes as the settings file: every value reads as a value, its default or an
// ESettingsError, never a crash. The reader takes a file, so the input is written to one.

#include "startup/Settings.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        return f;
    }();
    file->resize(0);
    file->seek(0);
    file->write(reinterpret_cast<const char*>(data), qint64(size));
    file->flush();
    try {
        const TSettings settings = TSettings::FromFile(file->fileName());
        (void)settings.ADOCacheSize();
        (void)settings.VeryLargeTableLimit();
        (void)settings.DataFilePassPhrase();
        (void)settings.DatabaseFile();
        (void)settings.Value(QStringLiteral("ADOCashSize"));
    } catch (const ESettingsError&) {
    } catch (const EConvertError&) {
    }
    return 0;
}
