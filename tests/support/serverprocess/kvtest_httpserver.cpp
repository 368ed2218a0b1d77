// The local HTTP server of the tests as a process of its own, for tests that measure what the
// client process holds: the server's own buffers then stay out of the figures.
//
//   kvtest_httpserver --root <folder> [--script <path> <head hex> <unit hex> <interval ms>]...
//                     [--redirect <path> <location> <status>]... [--redirect-delay <ms>]
//
// Prints "port <n>" once it listens on 127.0.0.1, then serves until it is killed.
#include "support/kvtesthttpserver.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString root;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--root") && i + 1 < args.size())
            root = args.at(++i);
    }
    if (root.isEmpty()) {
        std::fprintf(stderr, "kvtest_httpserver: --root is missing\n");
        return 2;
    }
    kvtest::KvTestHttpServer server(root);
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--script") && i + 4 < args.size()) {
            kvtest::KvTestHttpServer::Script script;
            script.head = QByteArray::fromHex(args.at(i + 2).toLatin1());
            script.unit = QByteArray::fromHex(args.at(i + 3).toLatin1());
            script.intervalMs = args.at(i + 4).toInt();
            server.setScript(args.at(i + 1), script);
            i += 4;
        } else if (arg == QLatin1String("--redirect") && i + 3 < args.size()) {
            server.addRedirect(args.at(i + 1), args.at(i + 2), args.at(i + 3).toInt());
            i += 3;
        } else if (arg == QLatin1String("--redirect-delay") && i + 1 < args.size()) {
            server.setRedirectDelay(args.at(++i).toInt());
        }
    }
    if (!server.listen()) {
        std::fprintf(stderr, "kvtest_httpserver: cannot listen\n");
        return 1;
    }
    std::printf("port %d\n", int(server.port()));
    std::fflush(stdout);
    return app.exec();
}
