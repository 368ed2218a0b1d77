/*
 * Builds the stored and shown forms of two values. One is a 16-bit checksum over a log header's
 * first bytes, kept as text in the settings table. The checksum text is one UTF-16 character when
 * that survives the table and a "crc:" hex form otherwise. The other is an update check's date,
 * stored in the system locale's long format and parsed back through that format for the label.
 */
#include "devicepanels/kvpaneltexts.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

constexpr int HeaderSize = 100;

} // namespace

quint16 importChecksum(const QByteArray &header)
{
    // A header shorter than HeaderSize is summed whole; first() never reads past its end.
    return qChecksum(QByteArrayView(header).first(qMin(header.size(), qsizetype(HeaderSize))));
}

bool checksumStoresAsCharacter(quint16 checksum)
{
    // SQLite keeps text as UTF-8, which has no form for a lone surrogate, and takes U+FEFF,
    // U+FFFE and U+FFFF at the start of UTF-16 text for byte-order marks.
    return !QChar::isSurrogate(checksum) && checksum != 0xFEFF && checksum != 0xFFFE &&
           checksum != 0xFFFF;
}

QString importChecksumText(quint16 checksum)
{
    if (checksumStoresAsCharacter(checksum))
        return QString(QChar(checksum));
    // Width 4 with '0' fill gives e.g. "crc:feff" for 0xFEFF; such a text is never one character,
    // so it cannot equal a character form.
    return QStringLiteral("crc:%1").arg(checksum, 4, 16, QLatin1Char('0'));
}

QString importChecksumText(const QByteArray &header)
{
    return importChecksumText(importChecksum(header));
}

QString lastCheckStoredText(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::LongFormat);
}

namespace {
// The system locale's month names go through the translation; listed here so the
// translation files carry them.
[[maybe_unused]] const char *const monthNames[] = {
    QT_TRANSLATE_NOOP("kvLastCheck", "January"),   QT_TRANSLATE_NOOP("kvLastCheck", "February"),
    QT_TRANSLATE_NOOP("kvLastCheck", "March"),     QT_TRANSLATE_NOOP("kvLastCheck", "April"),
    QT_TRANSLATE_NOOP("kvLastCheck", "May"),       QT_TRANSLATE_NOOP("kvLastCheck", "June"),
    QT_TRANSLATE_NOOP("kvLastCheck", "July"),      QT_TRANSLATE_NOOP("kvLastCheck", "August"),
    QT_TRANSLATE_NOOP("kvLastCheck", "September"), QT_TRANSLATE_NOOP("kvLastCheck", "October"),
    QT_TRANSLATE_NOOP("kvLastCheck", "November"),  QT_TRANSLATE_NOOP("kvLastCheck", "December")};
} // namespace

QString lastCheckedLabelText(const QDate &date)
{
    const QString month = QLocale::system().monthName(date.month(), QLocale::LongFormat);
    const QString dateText =
        QStringLiteral("%1 %2 %3")
            .arg(QString::number(date.day()),
                 QCoreApplication::translate("kvLastCheck", month.toUtf8().constData()),
                 QString::number(date.year()));
    return QCoreApplication::translate("kvLastCheck", "Last checked: %1").arg(dateText);
}

QString lastCheckedLabelText(const QString &storedText)
{
    if (storedText.isEmpty())
        return {};
    const QDate date = QLocale::system().toDate(storedText, QLocale::LongFormat);
    if (date.isValid())
        return lastCheckedLabelText(date);
    return QCoreApplication::translate("kvLastCheck", "Last checked: %1").arg(storedText);
}
