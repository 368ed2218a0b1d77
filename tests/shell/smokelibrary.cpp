// Writes a small current-version library for the start-up smoke test: smokelibrary <path>.
#include "support/librarybuilder.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return 2;
    QFile::remove(args.at(1));
    return kvtest::buildLibrary(args.at(1), 8, {3, 2}) ? 0 : 1;
}
