#include "shell/kvappinfo.h"

#include "devicepanels/updateservices.h"

#include <QObject>
#include <QStringList>

kvVersionNumbers kvApplicationVersionNumbers()
{
    const QStringList parts = QString::fromLatin1(kvApplicationVersion).split(QLatin1Char('.'));
    kvVersionNumbers v;
    // QStringList::value gives an empty string past the end, and toInt gives 0 for that or for any
    // non-number, so "2.2" yields build 0.
    v.major = parts.value(0).toInt();
    v.minor = parts.value(1).toInt();
    v.build = parts.value(2).toInt();
    return v;
}

QString kvVersionText()
{
    const kvVersionNumbers v = kvApplicationVersionNumbers();
    return QObject::tr("Version %1.%2.%3").arg(v.major).arg(v.minor).arg(v.build);
}

QString kvCopyrightText()
{
    return QCoreApplication::translate("QObject", kvCopyrightLine).arg(kvCopyrightYear);
}
