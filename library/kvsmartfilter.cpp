#include "library/kvsmartfilter.h"

#include "library/kvrulecodes.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>

namespace {

// A text as an SQL string literal, quoted by the default connection's driver when there is
// one (the SQLite driver doubles embedded quotes), else the same way by hand.
QString literal(const QString &text)
{
    const QString value = text.isNull() ? QStringLiteral("") : text;
    const QSqlDatabase db =
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (db.isValid() && db.driver()) {
        QSqlField field(QStringLiteral("value"), QMetaType(QMetaType::QString));
        field.setValue(value);
        const QString quoted = db.driver()->formatValue(field);
        if (!quoted.isEmpty())
            return quoted;
    }
    QString escaped = value;
    escaped.replace(u'\'', QLatin1String("''"));
    return u'\'' + escaped + u'\'';
}

// A LIKE comparison whose value matches itself only: "%" and "_" in the value are escaped
// (with an ESCAPE clause, added only when needed, so ordinary values keep the plain form).
QString like(const QString &column, bool negate, const QString &prefix, const QString &value,
             const QString &suffix)
{
    QString pattern = value;
    QString escapeClause;
    if (value.contains(u'%') || value.contains(u'_')) {
        pattern.replace(u'\\', QLatin1String("\\\\"));
        pattern.replace(u'%', QLatin1String("\\%"));
        pattern.replace(u'_', QLatin1String("\\_"));
        escapeClause = QStringLiteral(" ESCAPE '\\'");
    }
    return column + (negate ? QLatin1String(" NOT LIKE ") : QLatin1String(" LIKE ")) +
           literal(prefix + pattern + suffix) + escapeClause;
}

} // namespace

kvSmartFilter::kvSmartFilter(const QString &column, const QVariant &filterOperator,
                             const QVariant &operatorType, const QString &value)
    : m_column(column)
    , m_operator(filterOperator)
    , m_operatorType(operatorType)
    , m_value(value)
{}

QString kvSmartFilter::toSql() const
{
    using namespace kvRule;
    const QString column = sqlColumn(m_column);
    if (column.isEmpty())
        return QStringLiteral("0=1");
    const int type = m_operatorType.toInt();
    const int op = m_operator.toInt();

    auto compare = [](const QString &lhs, const char *sign, const QString &value) {
        return lhs + QLatin1String(sign) + literal(value);
    };

    switch (type) {
    case Text:
    case PostalCode:
        switch (op) {
        case Contains:
            return like(column, false, "%", m_value, "%");
        case NotContains:
            return like(column, true, "%", m_value, "%");
        case Is:
            return compare(column, "=", m_value);
        case IsNot:
            return compare(column, "!=", m_value);
        }
        if (type == Text) {
            if (op == StartsWith)
                return like(column, false, QString(), m_value, "%");
            if (op == EndsWith)
                return like(column, false, "%", m_value, QString());
        } else if (op == GreaterThan || op == LessThan) {
            return compare("SUBSTR(" + column + ",1,4)", op == GreaterThan ? ">" : "<",
                           leadingDigits(m_value));
        }
        break;
    case Number: {
        // A number compares as a number: a column stored as text is cast, and a value that
        // is no number counts as 0, as it does in memory.
        bool ok = false;
        number(m_value, &ok);
        const QString value = ok ? m_value.trimmed() : QStringLiteral("0");
        const QString lhs = isNumericColumn(m_column) ? column : "CAST(" + column + " AS REAL)";
        switch (op) {
        case Is:
            return compare(lhs, "=", value);
        case IsNot:
            return compare(lhs, "!=", value);
        case GreaterThan:
            return compare(lhs, ">", value);
        case LessThan:
            return compare(lhs, "<", value);
        }
        break;
    }
    case Date:
        switch (op) {
        case Is:
            return compare(column, "=", m_value);
        case IsNot:
            return compare(column, "!=", m_value);
        case OnOrBefore:
            return compare(column, "<=", m_value);
        case OnOrAfter:
            return compare(column, ">=", m_value);
        }
        break;
    case Time:
        if (op == After)
            return compare(column, ">", m_value);
        if (op == Before)
            return compare(column, "<", m_value);
        break;
    case TripType:
    case Gps:
        if (op == Is)
            return compare(column, "=", m_value);
        if (op == IsNot)
            return compare(column, "!=", m_value);
        break;
    }
    return column;
}
