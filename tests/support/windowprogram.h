#pragma once
// A second window of the application as a program of its own: the test executable starts itself
// with an argument of its own, the child opens its window and says what happens, one line each
// on standard output (its boxes as "box:" and their text), and the test reads the lines as they
// come.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cstdio>

namespace kvtest {

inline constexpr char WindowBoxPrefix[] = "box:";

// One line on standard output, at once.
inline void sayLine(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// A box the child's window showed, its line breaks kept on the one line.
inline void sayBox(const QString &text)
{
    sayLine(WindowBoxPrefix + text.toUtf8().replace("\n", "\\n"));
}

struct WindowProgram
{
    static constexpr int Wait = 240000;
    QProcess process;
    QStringList lines;

    // Starts this executable with childArgument and the arguments.
    void start(const char *childArgument, const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      QStringList{QString::fromLatin1(childArgument)} + arguments);
    }
    void read()
    {
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).chopped(1);
    }
    // Waits for the line; false when the program ended without it.
    bool waitFor(const QString &line)
    {
        const bool came = QTest::qWaitFor(
            [&] {
                read();
                return lines.contains(line) || process.state() == QProcess::NotRunning;
            },
            Wait);
        read();
        return came && lines.contains(line);
    }
    // Whether it has ended, and well (exit code 0), without blocking the event loop.
    bool ended()
    {
        const bool stopped =
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, Wait);
        read();
        return stopped && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QStringList boxes() const
    {
        QStringList texts;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String(WindowBoxPrefix)))
                texts
                    << line.mid(int(qstrlen(WindowBoxPrefix))).replace(QStringLiteral("\\n"), "\n");
        }
        return texts;
    }
    QString report() const
    {
        return QStringLiteral("exit %1, said: %2")
            .arg(process.exitCode())
            .arg(lines.join(QStringLiteral(" | ")));
    }
};

} // namespace kvtest
