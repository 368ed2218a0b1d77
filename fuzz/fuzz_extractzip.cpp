// Arbitrary archive bytes through extractZip: no crash, and nothing written outside the
// target folder whatever the entry names say.
#include "library/kvhelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList entries(const QString &path)
{
    // Hidden and system entries count too, sorted by name, so the comparisons with fixed lists
    // below see every stray file.
    return QDir(path).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 0;
    // Everything lives under root/box, so a write beside "out" or beside "box" shows up as an
    // extra entry.
    const QString box = root.filePath("box");
    const QString out = box + "/out";
    QDir().mkpath(out);
    const QString archive = box + "/archive.zip";
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const bool ok = extractZip(archive, out);
    // The root must hold only "box", and "box" only the archive and "out".
    if (entries(root.path()) != QStringList{"box"} ||
        entries(box) != QStringList{"archive.zip", "out"}) {
        std::fprintf(stderr, "extractZip wrote outside its folder\n");
        std::abort();
    }
    // A failed unpack must leave "out" empty.
    if (!ok && !entries(out).isEmpty()) {
        std::fprintf(stderr, "a failed unpack left files behind\n");
        std::abort();
    }
    return 0;
}
