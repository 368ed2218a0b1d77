/*
 * Runs the poppler command-line tools through QProcess and hands back their standard output; a
 * missing tool, a crash, a non-zero exit or more than 120 s all give an empty string.
 */
#include "support/pdftools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace kvtest {

namespace {

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfInfo(const QString &file)
{
    return runTool(QStringLiteral("pdfinfo"), {file});
}

int pdfPageCount(const QString &file)
{
    // Multiline, so ^ and $ match the single line "Pages:   3" of the report, giving 3; empty
    // output never matches and yields -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(pdfInfo(file));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pdfText(const QString &file)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

} // namespace kvtest
