#pragma once
// The tests' local HTTP server (KvTestHttpServer) in a process of its own, set up before it
// starts. A test that measures its own memory uses it, so the server's buffers are not counted.
// The files it serves are those under the root folder (KvTestHttpServer::putFile() of a server
// object on the same folder, or plain files).
#include "support/kvtesthttpserver.h"

#include <QProcess>
#include <QStringList>

namespace kvtest {

class KvTestServerProcess
{
public:
    explicit KvTestServerProcess(const QString &rootFolder);
    ~KvTestServerProcess();

    void setScript(const QString &path, const KvTestHttpServer::Script &script);
    void addRedirect(const QString &path, const QString &location, int status = 302);
    void setRedirectDelay(int milliseconds);

    // Starts the process and waits until it listens.
    bool start();
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

private:
    QString m_root;
    QStringList m_arguments;
    QProcess m_process;
    int m_port = 0;
};

} // namespace kvtest
