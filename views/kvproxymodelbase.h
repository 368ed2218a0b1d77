#pragma once
// Common base of the two record proxies: the rows a view shows, in its order, for print and
// export, and a sort that reads each row's key once instead of two cells per comparison.
#include "library/kvdatabase.h"

#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

class kvProxyModelBase : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit kvProxyModelBase(QObject *parent = nullptr);

    // One row per proxy row, in proxy order; key c holds the source's stored value of column c.
    QList<RecordRow> allRows() const;

    void setSourceModel(QAbstractItemModel *sourceModel) override;

protected:
    // Same order as the standard comparison of the stored values (numbers as numbers, texts as
    // texts), answered from keys read once per source row.
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

    // Tells the views that the given proxy columns show other texts now (the distance unit
    // changed): one dataChanged over their span.
    void announceColumnsChanged(int firstColumn, int lastColumn);

    // A stored position "longitude:latitude" as "latitude text, longitude text"; the null text
    // when the stored text holds no such pair.
    static QString positionText(const QString &stored);

private:
    struct SortKey
    {
        QString text;
        // The first eight characters packed in order; whole when "exact", so most comparisons
        // of short texts (dates, times) never touch the strings.
        quint64 prefix = 0;
        bool exact = false;
    };
    static void setTextKey(SortKey &key, const QString &text);
    void dropKeys();
    void ensureKeys(int column) const;
    QVariant readKey(int sourceRow) const;
    double numberOf(int sourceRow) const;
    const SortKey &textOf(int sourceRow) const;
    void forgetKeys(int first, int last);
    void makeRoomForKeys(int first, int count);
    void dropKeyRows(int first, int last);
    void learnRowOrder() const;

    // Keys of the sort column by source row, filled on demand; kept in step with the source's
    // row changes (the handlers run before the base class re-sorts changed rows). Numbers for
    // a numeric column, texts otherwise; one flag per row tells whether its key was read.
    mutable std::vector<double> m_numbers;
    mutable std::vector<SortKey> m_texts;
    mutable std::vector<unsigned char> m_known;
    mutable int m_keyColumn = -1;
    mutable bool m_numericKeys = false;
    // The source is a table model whose query holds the sort column.
    mutable bool m_tableKeys = false;
    // Whether the numeric keys rise (or fall) strictly with the source row (the library gives
    // its rows in record order), so that comparing two rows' keys is comparing their rows;
    // asked once per key load and forgotten with the keys.
    enum class RowOrder : unsigned char { Unknown, Rising, Falling, ByKey };
    mutable RowOrder m_rowOrder = RowOrder::Unknown;
    // The source when it is a table model (whose indexes have no parent), for the comparison
    // of rows in order: the base class's sourceModel() costs more than the answer.
    QPointer<const QAbstractItemModel> m_tableSource;
    QList<QMetaObject::Connection> m_sourceConnections;
};
