// The start-up draws the main window before it opens the library it was started on, so the
// user sees the window at once even when a large library then takes a while.
#include "library/kvdatabase.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "shell/kvsplashscreen.h"
#include "shell/kvstartuptrace.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/promptrecorder.h"
#include "support/windowsetup.h"

#include <QAbstractItemView>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QStackedLayout>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

bool libraryOpen()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen();
}

// Counts a widget's paint events and notes whether a library was open at the first one.
class PaintProbe : public QObject
{
public:
    explicit PaintProbe(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;
    bool libraryOpenAtFirstPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && paints++ == 0)
            libraryOpenAtFirstPaint = libraryOpen();
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

class TestStartupOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowPaintedBeforeLibraryOpens_data();
    void windowPaintedBeforeLibraryOpens();
    void firstPaintWait_data();
    void firstPaintWait();
    void traceMarks();

private:
    QTemporaryDir m_dir;
    QString m_library;
};

void TestStartupOrder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Read once, at the first mark: set before anything marks.
    qputenv(kvStartupTrace::Variable, m_dir.filePath(QStringLiteral("trace")).toLocal8Bit());
    m_library = m_dir.filePath(QStringLiteral("trips.kvdl"));
    QVERIFY(buildLibrary(m_library, kvdb::SchemaVersion, {40, 5}));
    QVERIFY(buildPostalCodeDatabase(m_dir.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                    numberedRows({{1000, 2000}})));
    // Past the first start: no region wizard, no update check.
    QSettings settings;
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    settings.setValue(QStringLiteral("korvanedesktop_runregionwizard"), false);
    settings.setValue(QStringLiteral("korvanedesktop_checkforupdates"), false);
}

void TestStartupOrder::windowPaintedBeforeLibraryOpens_data()
{
    QTest::addColumn<QString>("how"); // "pending" or "last"
    QTest::addColumn<bool>("splash");
    QTest::newRow("started on the library, splash") << "pending" << true;
    QTest::newRow("last library, no splash") << "last" << false;
}

void TestStartupOrder::windowPaintedBeforeLibraryOpens()
{
    QFETCH(QString, how);
    QFETCH(bool, splash);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("korvanedesktop_opendefaultlib"), how == "last");
        settings.setValue(QStringLiteral("defaultlib"), how == "last" ? m_library : QString());
    }
    PromptRecorder prompts;
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.postalFolder = m_dir.path();
    KorvaneDesktop window(nullptr, setup);
    if (how == "pending")
        window.setPendingLibraryPath(m_library);
    PaintProbe probe(&window);
    std::unique_ptr<kvSplashScreen> screen;
    if (splash) {
        screen = std::make_unique<kvSplashScreen>(QPixmap(QStringLiteral(":/images/about_bg.png")));
        screen->show();
    }

    kvShowMainWindow(&window, screen.get());

    QVERIFY(probe.paints > 0);
    QVERIFY(!probe.libraryOpenAtFirstPaint);
    // The start-up then went on: the library is open and its trips are the shown page.
    QVERIFY(libraryOpen());
    auto *page = qobject_cast<QAbstractItemView *>(window.pageStack()->currentWidget());
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 40);
    if (screen)
        QVERIFY(!screen->isVisible());
    QCOMPARE(prompts.asked.size(), 0);
}

void TestStartupOrder::firstPaintWait_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("never shown") << false;
}

void TestStartupOrder::firstPaintWait()
{
    QFETCH(bool, shown);
    QWidget window;
    window.resize(200, 100);
    kvFirstPaint watch(&window);
    PaintProbe probe(&window);
    if (shown)
        window.show();
    // A window that is never drawn must not hold the start-up for long.
    const bool painted = watch.wait(shown ? 20000 : 50);
    QCOMPARE(painted, shown);
    QCOMPARE(watch.painted(), shown);
    QCOMPARE(probe.paints > 0, shown);
}

void TestStartupOrder::traceMarks()
{
    // What bench/startup reads: one line per mark with the ms since the process started, the
    // window's first paint before the trips' first paint.
    QFile::remove(m_dir.filePath(QStringLiteral("trace")));
    const qint64 before = kvStartupTrace::msSinceProcessStart();
    QVERIFY(before >= 0);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("korvanedesktop_opendefaultlib"), false);
    }
    PromptRecorder prompts;
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.postalFolder = m_dir.path();
    KorvaneDesktop window(nullptr, setup);
    window.setPendingLibraryPath(m_library);
    kvStartupTrace::watchPaints(&window);
    kvShowMainWindow(&window, nullptr);

    QFile trace(m_dir.filePath(QStringLiteral("trace")));
    QMap<QString, qint64> marks;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            marks.clear();
            if (!trace.open(QIODevice::ReadOnly))
                return false;
            const QList<QByteArray> lines = trace.readAll().split('\n');
            trace.close();
            for (const QByteArray &line : lines) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() == 2)
                    marks.insert(QString::fromLatin1(fields.at(0)), fields.at(1).toLongLong());
            }
            return marks.contains(QStringLiteral("trips-painted"));
        }(),
        20000);
    QCOMPARE(marks.keys(), (QStringList{"startup-done", "trips-painted", "window-painted"}));
    const qint64 after = kvStartupTrace::msSinceProcessStart();
    QVERIFY(before <= marks["window-painted"]);
    QVERIFY(marks["window-painted"] <= marks["startup-done"]);
    QVERIFY(marks["startup-done"] <= marks["trips-painted"]);
    QVERIFY(marks["trips-painted"] <= after);
}

KV_TEST_MAIN(TestStartupOrder)
#include "tst_startup_order.moc"
