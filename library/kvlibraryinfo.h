#pragma once
// Whether a library is open, its file, and the header title of one table column.
#include <QObject>
#include <QString>

class kvLibraryInfo : public QObject
{
    Q_OBJECT
public:
    explicit kvLibraryInfo(QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }
    void setPath(const QString &path) { m_path = path; }
    // The file path while a library is open, otherwise the empty text.
    QString path() const;
    // The file name without ".kvdl" while open, otherwise the empty text.
    QString libraryName() const;

private:
    bool m_open = false;
    QString m_path;
};

class kvColumnInfo
{
public:
    kvColumnInfo(const QString &fieldName, const QString &title, bool flag)
        : m_fieldName(fieldName)
        , m_title(title)
        , m_flag(flag)
    {}

    QString fieldName() const { return m_fieldName; }
    QString title() const { return m_title; }
    // True for the "id" columns.
    bool flag() const { return m_flag; }

private:
    QString m_fieldName;
    QString m_title;
    bool m_flag;
};
