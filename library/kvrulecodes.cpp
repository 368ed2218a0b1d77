/*
 * Holds the fixed field name lists of trips and alerts and the helpers that smart-folder rules
 * share: mapping a field name to its list position and its "records" column, telling numeric
 * columns apart, and turning rule values into numbers or their leading digits. Each list is a
 * function-local static built on first call and returned by reference, so every caller shares one
 * copy.
 */
#include "library/kvrulecodes.h"

#include <QtNumeric>

const QStringList &mileageLogFieldNames()
{
    static const QStringList names{
        "id",         "sortid",       "date",        "number",   "type",     "starttime",
        "endtime",    "duration",     "startkm",     "endkm",    "distance", "zipfrom",
        "streetfrom", "locationfrom", "countryfrom", "zipto",    "streetto", "locationto",
        "countryto",  "visitaddress", "pitstopinfo", "routevia", "remarks",  "startgps",
        "stopgps",    "direction",    "speed"};
    return names;
}

const QStringList &alertBookFieldNames()
{
    static const QStringList names{"id",   "date",   "number",   "time",    "type",
                                   "speed", "info",  "street",   "location", "country",
                                   "direction", "gps", "amplitude", "sortid"};
    return names;
}

namespace kvRule {

int fieldIndex(const QString &name)
{
    // indexOf gives -1 for a name missing from the list, which callers read as "not a trip field";
    // e.g. "date" gives 2.
    return int(mileageLogFieldNames().indexOf(name));
}

QString sqlColumn(const QString &name)
{
    // The list names this field "endkm" while the table stores "finishkm"; every other known name
    // is its own column.
    if (name == QLatin1String("endkm"))
        return QStringLiteral("finishkm");
    return fieldIndex(name) >= 0 ? name : QString();
}

bool isNumericColumn(const QString &name)
{
    static const QStringList numeric{"id",    "sortid",   "number",    "type", "startkm",
                                     "endkm", "distance", "direction", "speed"};
    return numeric.contains(name);
}

double number(const QVariant &value, bool *ok)
{
    bool converted = false;
    double d = 0;
    // Texts and byte arrays are trimmed and parsed as text, so " 12.5 " gives 12.5; other variants
    // convert through QVariant.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        d = value.toString().trimmed().toDouble(&converted);
    else
        d = value.toDouble(&converted);
    // A parsed infinity or NaN is treated like a failed conversion, so no comparison ever sees
    // one.
    if (!converted || !qIsFinite(d)) {
        converted = false;
        d = 0;
    }
    if (ok)
        *ok = converted;
    return d;
}

QString leadingDigits(const QString &text)
{
    qsizetype n = 0;
    // Stops at the first non-digit: "1234AB" gives "1234", and "A12" gives the empty text.
    while (n < text.size() && text.at(n) >= u'0' && text.at(n) <= u'9')
        ++n;
    return text.left(n);
}

} // namespace kvRule
