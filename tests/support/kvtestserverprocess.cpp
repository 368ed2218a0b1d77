/*
 * Runs the tests' HTTP server as a child process. setScript(), addRedirect() and
 * setRedirectDelay() only append command-line options, so they must be called before start().
 * start() launches the program with "--root" first and reads the first line it prints, "port N",
 * to learn where it listens. The destructor kills a child that is still running.
 */
#include "support/kvtestserverprocess.h"

namespace kvtest {

KvTestServerProcess::KvTestServerProcess(const QString &rootFolder)
    : m_root(rootFolder)
{}

KvTestServerProcess::~KvTestServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void KvTestServerProcess::setScript(const QString &path, const KvTestHttpServer::Script &script)
{
    // Head and unit go as hex text, so any bytes, CR LF or NUL included, survive as one
    // command-line argument each.
    m_arguments << QStringLiteral("--script") << path << QString::fromLatin1(script.head.toHex())
                << QString::fromLatin1(script.unit.toHex()) << QString::number(script.intervalMs);
}

void KvTestServerProcess::addRedirect(const QString &path, const QString &location, int status)
{
    m_arguments << QStringLiteral("--redirect") << path << location << QString::number(status);
}

void KvTestServerProcess::setRedirectDelay(int milliseconds)
{
    m_arguments << QStringLiteral("--redirect-delay") << QString::number(milliseconds);
}

bool KvTestServerProcess::start()
{
    // Only stderr is forwarded to the test's own output; stdout stays readable here for the port
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(KV_TEST_SERVER_PROCESS),
                    QStringList{QStringLiteral("--root"), m_root} + m_arguments);
    if (!m_process.waitForStarted(30000))
        return false;
    // A loaded machine may take a while to start a sanitized process.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(60000))
            return false;
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("port "))
        return false;
    // For example, "port 40123" gives 40123. A text that is not a number gives 0, so start()
    // returns false.
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

QString KvTestServerProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace kvtest
