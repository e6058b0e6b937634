#pragma once
// TGridViewStore: the named grid layouts of every business object, kept in one store file in the
// program's folder. The main window creates it at start-up with the application name and the
// executable's folder and saves it when it goes.

#include <QObject>
#include <QString>

class TGridViewStore : public QObject {
    Q_OBJECT
public:
    explicit TGridViewStore(QObject* owner = nullptr);
    ~TGridViewStore() override;

    // The store's name (the application name) and the folder of its file (with a trailing "/").
    const QString& StoreName() const { return FStoreName; }
    void SetStoreName(const QString& name) { FStoreName = name; }
    const QString& Folder() const { return FFolder; }
    void SetFolder(const QString& folder) { FFolder = folder; }

    // Writes the store file when layouts changed since it was read; how often it was asked to.
    void Save();
    int SaveCount() const { return FSaveCount; }

private:
    QString FStoreName;
    QString FFolder;
    int FSaveCount = 0;
};
