/*
 * Expands nine INI values into rows for a QtTest data function. Each value appears plain, wrapped
 * in double quotes, and as the second element of a comma list, which gives 27 rows named after the
 * value. A plain or quoted row expects the characters the value's escapes stand for, and a list
 * row expects the empty text.
 */
#include "support/hostileini.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

#include <iterator>

namespace kvtest {

namespace {

struct HostileIniValue
{
    QByteArray name;
    QByteArray ini;
    QString text; // a list reads as the empty text
};

// One level: the type of a QVariantList (9) and a count of 1, as a Qt 4.0 data stream has them.
constexpr char DeepLevel[] = "\\0\\0\\0\\t\\0\\0\\0\\x1";
// The same level as DeepLevel, as the characters its escapes stand for.
constexpr char16_t DeepLevelText[] = u"\0\0\0\t\0\0\0\x01";

QByteArray deepVariantList(int depth)
{
    return "@Variant(" + QByteArray(DeepLevel).repeated(depth) + ")";
}

QString deepVariantListText(int depth)
{
    // The length is passed because the text holds nulls; std::size counts the literal's
    // terminating null, hence the - 1, leaving 8 units a level.
    return QStringLiteral("@Variant(") +
           QString::fromUtf16(DeepLevelText, std::size(DeepLevelText) - 1).repeated(depth) +
           QStringLiteral(")");
}

QList<HostileIniValue> hostileIniValues()
{
    const QList<HostileIniValue> plain{
        {"deep @Variant list", deepVariantList(40000), deepVariantListText(40000)},
        // Qt 4 type 73 is QBitmap, 70 QImage: a non-GUI program aborts on them.
        {"@Variant QBitmap", "@Variant(\\0\\0\\0I\\0\\0\\0\\x1png)",
         QStringLiteral("@Variant(") + QString::fromUtf16(u"\0\0\0I\0\0\0\x01", 8) +
             QStringLiteral("png)")},
        {"@Variant QImage", "@Variant(\\0\\0\\0\\x46\\0\\0\\0\\x1png)",
         QStringLiteral("@Variant(") + QString::fromUtf16(u"\0\0\0F\0\0\0\x01", 8) +
             QStringLiteral("png)")},
        // The QString "3.0.0" (type 10, 10 bytes of UTF-16).
        {"@Variant QString", "@Variant(\\0\\0\\0\\n\\0\\0\\0\\n\\0\\x33\\0.\\0\\x30\\0.\\0\\x30)",
         QStringLiteral("@Variant(") +
             QString::fromUtf16(u"\0\0\0\n\0\0\0\n\0"
                                u"3\0.\0"
                                u"0\0.\0"
                                u"0",
                                18) +
             QStringLiteral(")")},
        {"@ByteArray", "@ByteArray(9.9.9)", QStringLiteral("@ByteArray(9.9.9)")},
        {"@Rect", "@Rect(1 2 3 4)", QStringLiteral("@Rect(1 2 3 4)")},
        {"@Size", "@Size(1 2)", QStringLiteral("@Size(1 2)")},
        {"@Point", "@Point(1 2)", QStringLiteral("@Point(1 2)")},
        {"@Invalid", "@Invalid()", QStringLiteral("@Invalid()")},
    };
    QList<HostileIniValue> all;
    // Quoting must change nothing in the text read; the list row puts a plain element first, so
    // the hostile value is the second element.
    for (const HostileIniValue &v : plain) {
        all.append(v);
        all.append({v.name + ", quoted", '"' + v.ini + '"', v.text});
        all.append({v.name + ", in a list", "9.9.9, " + v.ini, QString()});
    }
    return all;
}

} // namespace

void addHostileIniRows()
{
    // Must run inside a QtTest data function, since addColumn and newRow act on the current test's
    // data table.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    for (const HostileIniValue &v : hostileIniValues())
        QTest::newRow(v.name.constData()) << v.ini << v.text;
}

} // namespace kvtest
