// gmd-test-pgcluster: the set-up and clean-up steps of a test run that uses PostgreSQL.
//
//   gmd-test-pgcluster start RECORD   starts a throw-away cluster and writes where it lives to RECORD
//   gmd-test-pgcluster stop RECORD    stops the cluster RECORD names, removes its folder and RECORD
//
// start first stops a cluster an earlier run left behind under the same record (a run that was
// interrupted before its clean-up step), so every run begins with an empty cluster.

#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || (args[0] != QLatin1String("start") && args[0] != QLatin1String("stop"))) {
        std::fputs("usage: gmd-test-pgcluster start|stop RECORD\n", stderr);
        return 2;
    }
    const QString& record = args[1];
    try {
        if (std::unique_ptr<TPgCluster> earlier = TPgCluster::Attach(record))
            earlier->Stop();
        QFile::remove(record);
        if (args[0] == QLatin1String("start")) {
            std::unique_ptr<TPgCluster> cluster = TPgCluster::Start();
            cluster->Record(record);
            cluster->Detach();
            std::printf("cluster in %s, port %d\n", qPrintable(cluster->Folder()), cluster->Port());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gmd-test-pgcluster: %s\n", e.what());
        return 1;
    }
    return 0;
}
