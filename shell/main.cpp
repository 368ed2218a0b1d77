#include "shell/korvanedesktopstyle.h"
#include "shell/kvapplication.h"
#include "shell/kvstartuptrace.h"

#include <QTranslator>

#include <sqlite3.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace {

// Opening a library builds millions of small cells on the GUI thread's heap. Touching that
// memory 4 KiB page by page costs more than reading the file; so the heap is grown once and
// asked for transparent huge pages, large blocks come from it too (not from mappings of their
// own), and it is kept rather than handed back on every free.
void prepareHeap()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t Reserve = std::size_t(512) << 20;
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, int(2 * Reserve));
    mallopt(M_TOP_PAD, int(Reserve));
    // More than the heap's free top, so malloc has to grow the heap now (by the pad).
    void *grow = std::malloc(mallinfo2().keepcost + 4096);
    mallopt(M_TOP_PAD, 128 * 1024);
    if (!grow)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(grow) + HugePage - 1) & ~(HugePage - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(HugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    // Below the trim threshold, so the grown heap stays.
    std::free(grow);
#endif
}

// SQLite counts every allocation under one lock for the whole process, and this build of it
// allocates for most steps of a read: the threads that read the library at start-up would wait
// on each other there. Nothing here asks SQLite for those counts.
void prepareSqlite()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    kvStartupTrace::mark("main");
    prepareHeap();
    prepareSqlite();
    kvSetApplicationIdentity();
    kvApplication app(argc, argv);
    // Installed only now, after the window is shown; Qt re-polishes the existing widgets.
    QApplication::setStyle(new KorvaneDesktopStyle);
    const QString locale = kvEnsureDefaultLocale();
    QTranslator translator;
    if (kvLoadInterfaceTranslator(&translator, locale))
        app.installTranslator(&translator);
    return app.exec();
}
