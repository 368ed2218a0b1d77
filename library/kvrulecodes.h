#pragma once
// Codes a smart-folder rule and an in-memory filter rule hold, the trip field names the rules
// address, and the value conversions that the SQL and the in-memory forms of a rule share.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvRule {

// Value type codes ("smartfilters.operatortype").
enum ValueType {
    Text = 1,
    Number = 2,
    Date = 3,
    Time = 4,
    TripType = 5,
    Gps = 6,
    PostalCode = 7,
};

// Operator codes ("smartfilters.operator"); 9 to 11 are not used.
enum Operator {
    Contains = 1,
    NotContains = 2,
    Is = 3,
    IsNot = 4,
    StartsWith = 5,
    EndsWith = 6,
    After = 7,
    Before = 8,
    GreaterThan = 12,
    LessThan = 13,
    OnOrBefore = 14,
    OnOrAfter = 15,
};

// Position of a trip field name in mileageLogFieldNames(), -1 when it is not one.
int fieldIndex(const QString &name);

// The column of "records" that a rule on the field name addresses ("endkm" is stored as
// "finishkm"); the empty text for a name that is not a trip field.
QString sqlColumn(const QString &name);

// Whether the field's column has numeric affinity in "records" (compares numbers natively).
bool isNumericColumn(const QString &name);

// A number rule's value or cell as a number: numbers as they are, texts parsed as decimal
// numbers (surrounding blanks allowed); anything else, and infinities or NaN, give 0.
double number(const QVariant &value, bool *ok = nullptr);

// The run of decimal digits at the start of the text (empty when it starts with none).
QString leadingDigits(const QString &text);

} // namespace kvRule

// The 27 trip field names in the column order of "records" without "tz_correction"; column 9
// ("finishkm" in the table) is named "endkm".
const QStringList &mileageLogFieldNames();

// The 14 alert field names in the column order of "records_alertbook" without "refid" and
// "tz_correction".
const QStringList &alertBookFieldNames();
