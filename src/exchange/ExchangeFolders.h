#pragma once
// The exchange folders of an application profile: "exchange/inbox/" and "exchange/outbox/"
// under "TAVRO/GDII/<AppName>/" in the roaming application-data folder ($XDG_DATA_HOME).

#include <QString>

struct TExchangeFolders {
    QString Inbox;   // ends with a separator
    QString Outbox;  // ends with a separator
};

// The folder paths, nothing created.
TExchangeFolders ExchangeFoldersOf(const QString& appName);

// The folder paths, each created with its missing parents; EInOutError naming the folder that
// cannot be created (also when no application-data folder is known).
TExchangeFolders CreateExchangeFolders(const QString& appName);
