// Writes what bench/startup starts the application on: the large library and a postal-code
// database of the Netherlands.  startupfixtures <library.kvdl> <postal-code database>
// With --raw-read it instead reads every trip and alert of a library with SQLite's C interface
// and prints the ms that took and the ms of the page check opening runs, for the floor the
// start-up is compared with.  startupfixtures --raw-read <library.kvdl>
// With --folders it writes the large library with many folders and smart folders beside it (the
// same trips and alerts), for the start-up with folders.  startupfixtures --folders <library.kvdl>
#include "bench/benchfixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: startupfixtures <library.kvdl> <zipcodes_xx.sqlite>\n"
                             "       startupfixtures --raw-read <library.kvdl>\n"
                             "       startupfixtures --folders <library.kvdl>\n");
        return 2;
    }
    if (args.at(1) == QLatin1String("--folders")) {
        QFile::remove(args.at(2));
        if (!kvbench::buildLargeLibraryWithFolders(args.at(2))) {
            std::fprintf(stderr, "cannot write the library\n");
            return 1;
        }
        return 0;
    }
    if (args.at(1) == QLatin1String("--raw-read")) {
        const qint64 raw = kvbench::rawReadNs(args.at(2));
        const qint64 check = kvbench::quickCheckNs(args.at(2));
        if (raw < 0 || check < 0) {
            std::fprintf(stderr, "cannot read the library\n");
            return 1;
        }
        std::printf("%lld %lld\n", raw / 1000000, check / 1000000);
        return 0;
    }
    for (const QString &path : {args.at(1), args.at(2)})
        QFile::remove(path);
    if (!kvbench::buildLargeLibrary(args.at(1))) {
        std::fprintf(stderr, "cannot write the library\n");
        return 1;
    }
    if (!kvbench::buildNetherlandsPostalDatabase(args.at(2))) {
        std::fprintf(stderr, "cannot write the postal-code database\n");
        return 1;
    }
    return 0;
}
