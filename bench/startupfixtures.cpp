// Writes what bench/startup starts the application on: the large library and a postal-code
// database of the Netherlands.  startupfixtures <library.kvdl> <postal-code database>
#include "bench/benchfixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: startupfixtures <library.kvdl> <zipcodes_xx.sqlite>\n");
        return 2;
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
