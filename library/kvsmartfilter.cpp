#include "library/kvsmartfilter.h"
#include "library/kvrulecodes.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QStringList>

#include <algorithm>

namespace {

QString quotedPiece(const QString &text);

// A text as an SQL string expression. A NUL would end the statement text, so a value holding
// one is written as its pieces joined by char(0): ('a'||char(0)||'b').
QString literal(const QString &text)
{
    if (!text.contains(QChar(0)))
        return quotedPiece(text);
    QStringList pieces;
    for (const QString &piece : text.split(QChar(0)))
        pieces << quotedPiece(piece);
    return u'(' + pieces.join(QLatin1String("||char(0)||")) + u')';
}

// A text without NUL as an SQL string literal, quoted by the default connection's driver when
// there is one (the SQLite driver doubles embedded quotes), else the same way by hand.
QString quotedPiece(const QString &text)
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
    if (value.contains(QChar(0))) {
        // LIKE ends its pattern and the text at a NUL; compare whole texts instead, with
        // LIKE's letter case rule (lower() folds what LIKE folds).
        const QString cell = "lower(" + column + ')';
        const QString needle = "lower(" + literal(value) + ')';
        if (prefix.isEmpty()) // starts with
            return "instr(" + cell + ',' + needle + ")=1";
        if (suffix.isEmpty()) // ends with: compared as hex so a NUL in the cell counts too
            return "substr(hex(" + cell + "),-" + QString::number(2 * value.toUtf8().size()) +
                   ")=hex(" + needle + ')';
        return "instr(" + cell + ',' + needle + (negate ? ")=0" : ")>0");
    }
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

// The comparison sign of an operator that a value type offers; null for any other pair.
const char *comparison(int type, int op)
{
    using namespace kvRule;
    switch (type) {
    case Text:
    case TripType:
    case Gps:
        return op == Is ? "=" : op == IsNot ? "!=" : nullptr;
    case Number:
    case PostalCode:
        switch (op) {
        case Is:
            return "=";
        case IsNot:
            return "!=";
        case GreaterThan:
            return ">";
        case LessThan:
            return "<";
        }
        return nullptr;
    case Date:
        switch (op) {
        case Is:
            return "=";
        case IsNot:
            return "!=";
        case OnOrBefore:
            return "<=";
        case OnOrAfter:
            return ">=";
        }
        return nullptr;
    case Time:
        return op == After ? ">" : op == Before ? "<" : nullptr;
    }
    return nullptr;
}

} // namespace

kvSmartFilter::kvSmartFilter(const QString &column, const QVariant &filterOperator,
                             const QVariant &operatorType, const QString &value)
    : m_column(column)
    , m_operator(filterOperator)
    , m_operatorType(operatorType)
    , m_value(value)
{}

bool kvSmartFilter::sameRule(const kvSmartFilter &other) const
{
    return m_column == other.m_column && m_operator.toInt() == other.m_operator.toInt() &&
           m_operatorType.toInt() == other.m_operatorType.toInt() && m_value == other.m_value;
}

bool sameRules(const QList<kvSmartFilter> &a, const QList<kvSmartFilter> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const kvSmartFilter &x, const kvSmartFilter &y) { return x.sameRule(y); });
}

QString kvSmartFilter::sqlLiteral(const QString &text)
{
    return literal(text);
}

QString kvSmartFilter::sqlStartsWith(const QString &column, const QString &text)
{
    return like(column, false, QString(), text, QStringLiteral("%"));
}

QString kvSmartFilter::toSql() const
{
    using namespace kvRule;
    const QString column = sqlColumn(m_column);
    if (column.isEmpty())
        return QStringLiteral("0=1");
    const int type = m_operatorType.toInt();
    const int op = m_operator.toInt();

    const bool textual = type == Text || type == PostalCode;
    if (textual && (op == Contains || op == NotContains))
        return like(column, op == NotContains, "%", m_value, "%");
    if (type == Text && op == StartsWith)
        return like(column, false, QString(), m_value, "%");
    if (type == Text && op == EndsWith)
        return like(column, false, "%", m_value, QString());

    const char *sign = comparison(type, op);
    if (!sign)
        return column;
    QString lhs = column;
    QString value = m_value;
    if (type == Number) {
        // A number compares as a number: a column stored as text is cast, and a value that
        // is no number counts as 0, as it does in memory.
        bool ok = false;
        number(m_value, &ok);
        value = ok ? m_value.trimmed() : QStringLiteral("0");
        if (!isNumericColumn(m_column))
            lhs = "CAST(" + column + " AS REAL)";
    } else if (type == PostalCode && (op == GreaterThan || op == LessThan)) {
        lhs = "SUBSTR(" + column + ",1,4)";
        value = leadingDigits(m_value);
    }
    return lhs + QLatin1String(sign) + literal(value);
}
