#pragma once
// The status display in the window's header. Several jobs may report at once (a device
// action, the print layout, the CSV layout), each under its own identifier; one entry is
// shown at a time. Entries are kept in the order they first reported, so the entry that
// takes over after a clear is always the same one.
#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QProgressBar;

class MainProgressView : public QFrame
{
    Q_OBJECT
public:
    explicit MainProgressView(QWidget *parent = nullptr);

    QString currentIdentifier() const { return m_current; }
    // Whether an identifier has an entry, and its stored progress and message.
    bool hasEntry(const QString &id) const;
    int entryProgress(const QString &id) const;
    QString entryMessage(const QString &id) const;
    // Identifiers in the order of their first report.
    QStringList identifiers() const;

public Q_SLOTS:
    void clear(const QString &id);
    void clear();
    void setProgress(int percent, const QString &id);
    void setProgress(int percent);
    void setMessage(const QString &message, const QString &id);
    void setMessage(const QString &message);

private:
    struct Entry
    {
        QString id;
        int progress = 0;
        QString message;
    };
    Entry *find(const QString &id);
    const Entry *find(const QString &id) const;
    void showEntry(const Entry &entry);

    QString m_current;
    QList<Entry> m_entries;
    QProgressBar *m_bar = nullptr;
    QLabel *m_actionLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
};
