#pragma once
// Another program importing a log into a library: a trip row and the log's checksum written in
// one transaction, which holds the file's write lock until the test commits it.
#include <QString>

namespace kvtest {

class OtherImport
{
public:
    OtherImport(const QString &path, const QString &checksum);
    ~OtherImport();
    OtherImport(const OtherImport &) = delete;
    OtherImport &operator=(const OtherImport &) = delete;

    // Whether the row and the checksum are written (not yet committed).
    bool written() const { return m_written; }
    bool commit();

private:
    const QString m_name;
    bool m_written = false;
};

} // namespace kvtest
