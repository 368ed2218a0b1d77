/*
 * Gives the open library's file path and its name, both empty text while no library is open.
 */
#include "library/kvlibraryinfo.h"

kvLibraryInfo::kvLibraryInfo(QObject *parent)
    : QObject(parent)
{}

QString kvLibraryInfo::path() const
{
    return m_open ? m_path : QString(QLatin1String(""));
}

QString kvLibraryInfo::libraryName() const
{
    if (!m_open)
        return QString(QLatin1String(""));
    QString name = m_path;
    // Every ".kvdl" is removed, then the text after the last slash is kept: "/a/trips.kvdl" gives
    // "trips"; no slash keeps it whole.
    name.remove(QStringLiteral(".kvdl"));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}
