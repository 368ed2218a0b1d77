#pragma once
// One rule of a smart folder: the trip field it tests, the operator and value type codes
// (kvrulecodes.h) and the value text as the user typed it.
#include <QList>
#include <QString>
#include <QVariant>

class kvSmartFilter
{
public:
    kvSmartFilter() = default;
    kvSmartFilter(const QString &column, const QVariant &filterOperator,
                  const QVariant &operatorType, const QString &value);

    QString column() const { return m_column; }
    QVariant filterOperator() const { return m_operator; }
    QVariant operatorType() const { return m_operatorType; }
    QString value() const { return m_value; }

    // The rule as an SQL condition on "records". The value only ever appears as a quoted
    // literal (joined around char(0) where it holds a NUL), and a field that is not a trip
    // field gives a condition no row meets.
    QString toSql() const;

    // The quoting toSql() uses, for other SQL conditions built from user text (the search):
    // the text as a single-quoted SQL literal, and a condition that the column starts with the
    // text (LIKE with "%" and "_" of the text escaped).
    static QString sqlLiteral(const QString &text);
    static QString sqlStartsWith(const QString &column, const QString &text);

    bool operator==(const kvSmartFilter &other) const = default;
    // The same rule, whatever type holds its codes (the file gives them as text).
    bool sameRule(const kvSmartFilter &other) const;

private:
    QString m_column;
    QVariant m_operator;
    QVariant m_operatorType;
    QString m_value;
};

// Both lists hold the same rules in the same order (sameRule).
bool sameRules(const QList<kvSmartFilter> &a, const QList<kvSmartFilter> &b);
