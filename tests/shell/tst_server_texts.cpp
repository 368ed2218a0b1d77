// What the update server sends, as the dialogs and labels that show it meet it: release notes,
// licence agreements, a version and an update's title that name local files load none of them;
// markup that Qt's layout takes minutes over is shown as bounded structure with its words;
// a catalogue, a text or a package too large is given up while it arrives, and so is an error
// page or a body that only trickles, told as a failed check or download; and what the server
// sends while the application reads nothing stays within the buffers on the way.
#include "devicelink/componentrecord.h"
#include "devicepanels/kvdownloadmanager.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvlicensedialog.h"
#include "devicepanels/kvserverhtml.h"
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"
#include "library/kvprompt.h"
#include "shell/kvsoftwareupdatedialog.h"
#include "shell/mainprogressview.h"
#include "support/eventloopgaps.h"
#include "support/hostilehtml.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/openwatch.h"
#include "support/promptrecorder.h"
#include "support/rendercheck.h"
#include "support/updateflows.h"
#include "ui_softwareupdate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

using namespace kvtest;
using namespace kvtest::updateflows;

namespace {

constexpr int Timeout = 15000;
const QString Marker = QStringLiteral("Text from the update server");
const char ArchiveText[] = "The update archive contains errors";
} // namespace

class TestServerTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void localFilesAreNeverRead_data();
    void localFilesAreNeverRead();
    void hostileMarkupIsShownBounded_data();
    void hostileMarkupIsShownBounded();
    void labelsShowServerTextAsText_data();
    void labelsShowServerTextAsText();
    void longValuesAreCutToALine_data();
    void longValuesAreCutToALine();
    void oversizedCatalogueIsAFailedCheck_data();
    void oversizedCatalogueIsAFailedCheck();
    void oversizedDownloadsFail_data();
    void oversizedDownloadsFail();
    void oversizedSelfUpdateDownloads_data();
    void oversizedSelfUpdateDownloads();
    void hostileRepliesAreFailedTransfers_data();
    void hostileRepliesAreFailedTransfers();
    void heldBytesStayWithinTheBuffers_data();
    void heldBytesStayWithinTheBuffers();

private:
    // A server text naming the probe picture (by a "file:" URL and by its plain path) and a
    // style sheet of the watched folder.
    QByteArray hostileText() const;
    // Lays the view out and paints its window as the user sees it, then checks that no named
    // file was opened and that the view hands out nothing of them.
    void expectNothingLoaded(QWidget *window, QTextBrowser *view);
    // Runs the dialog that shows the server text of `where` ("notes", "licence" or "desktop")
    // until its view shows `shown`, then hands the window and the view to `look`.
    void lookAtServerText(const QString &where, const QString &shown,
                          const std::function<void(QWidget *, QTextBrowser *)> &look);
    // Points the dialogs at a server of the same files running in a thread of its own.
    void serveFromThread(KvTestHttpServer::Mode mode, const QString &path);

    std::unique_ptr<OpenWatch> m_watch;
    QString m_image;
    QString m_style;
    std::unique_ptr<QTemporaryDir> m_www;
    std::unique_ptr<KvTestHttpServer> m_server;
};

void TestServerTexts::initTestCase()
{
    m_watch = std::make_unique<OpenWatch>();
    QVERIFY(m_watch->isValid());
    m_image = m_watch->probe();
    m_style = m_watch->addFile("style.css", "p { color: red; }\n");
    QVERIFY(!m_style.isEmpty());
    setNetworkTransferTimeout(10000);
}

void TestServerTexts::init()
{
    m_www = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<KvTestHttpServer>(m_www->path());
    QVERIFY(m_server->listen());
    const QString services = m_www->filePath("services");
    QFile file(services);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("updatepath=" + m_server->baseUrl().toLatin1() + "/updates\n");
    file.close();
    setServicesFilePath(services);
    QVERIFY(m_server->putFile(CataloguePath, "[wen]\nlatest-version=3.0.0\ntitle=WEN module "
                                             "3.0.0\nrelease_notes=%1/notes/wen.html\n"
                                             "path=%1/packages/wen.zip\n"
                                             "license=%1/licenses/wen.html\n"));
    QVERIFY(m_server->putFile("/updates/versions",
                              "[desktop_linux]\nlatest-version=9.0.0\n"
                              "path=%1/desktop/setup.zip\nrelease_notes=%1/desktop/notes.html\n"));
    QVERIFY(m_server->putFile(NotesPath, hostileText()));
    QVERIFY(m_server->putFile(LicencePath, hostileText()));
    QVERIFY(m_server->putFile(DesktopNotesPath, hostileText()));
    QVERIFY(m_server->putFile(PackagePath, "PK"));

    // The watch sees a read.
    m_watch->opened();
    QFile probe(m_image);
    QVERIFY(probe.open(QIODevice::ReadOnly));
    probe.close();
    QCOMPARE(m_watch->opened(), QStringList{"probe.png"});
}

void TestServerTexts::cleanup()
{
    setNetworkLeastRate(kvDefaultLeastRate);
    kvprompt::setDialogRunner({});
    setServicesFilePath({});
    m_server.reset();
}

QByteArray TestServerTexts::hostileText() const
{
    return QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body>"
                          "<p>%2</p><img src=\"%3\"><table background=\"%3\"><tr><td>x</td>"
                          "</tr></table><img src=\"%4\"><table background=\"%4\"><tr>"
                          "<td>y</td></tr></table></body></html>")
        .arg(QUrl::fromLocalFile(m_style).toString(), Marker,
             QUrl::fromLocalFile(m_image).toString(), m_image)
        .toUtf8();
}

void TestServerTexts::expectNothingLoaded(QWidget *window, QTextBrowser *view)
{
    QVERIFY(view->toPlainText().contains(Marker));
    (void)view->document()->size();
    paintAsShown(window, QStringLiteral("servertext-%1").arg(QTest::currentDataTag()));
    QCoreApplication::processEvents();
    QCOMPARE(m_watch->opened(), QStringList());
    for (const QString &name :
         {m_image, QUrl::fromLocalFile(m_image).toString(), QStringLiteral("file:///dev/zero"),
          QStringLiteral("probe.png"), m_server->baseUrl() + NotesPath}) {
        const QVariant image = view->loadResource(QTextDocument::ImageResource, QUrl(name));
        // A picture, or Qt loads the name as a path; a blank one, nothing of the file's.
        const QImage picture = image.value<QImage>();
        QVERIFY2(!picture.isNull() && picture.pixelColor(0, 0).alpha() == 0, qPrintable(name));
        QCOMPARE(view->loadResource(QTextDocument::StyleSheetResource, QUrl(name)).toByteArray(),
                 QByteArray());
    }
    QCOMPARE(m_watch->opened(), QStringList());
}

void TestServerTexts::localFilesAreNeverRead_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("device update release notes") << "notes";
    QTest::newRow("device update licence") << "licence";
    QTest::newRow("self-update release notes") << "desktop";
}

void TestServerTexts::lookAtServerText(const QString &where, const QString &shown,
                                       const std::function<void(QWidget *, QTextBrowser *)> &look)
{
    PromptRecorder prompts;
    if (where == "desktop") {
        kvSoftwareUpdateDialog dialog;
        dialog.startVersionCheck(false);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.form()->wReleaseNotes->toPlainText().contains(shown),
                                 Timeout);
        look(&dialog, dialog.form()->wReleaseNotes);
        return;
    }
    kvFirmwareUpdateDialog dialog(QStringLiteral("QRI"), updateComponents());
    dialog.checkForDeviceUpdates(false);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.wReleaseNotes->toPlainText().contains(shown), Timeout);
    if (where == "notes") {
        look(&dialog, dialog.wReleaseNotes);
        return;
    }
    // The notes view is done with: only the licence dialog may still ask for the files.
    (void)dialog.grab();
    QCoreApplication::processEvents();
    m_watch->opened();
    int licences = 0;
    kvprompt::setDialogRunner([&](QDialog *asked) {
        auto *licence = qobject_cast<kvLicenseDialog *>(asked);
        if (!licence)
            return int(QDialog::Rejected);
        ++licences;
        licence->show();
        look(licence, licence->wLicenseAgreement);
        licence->reject();
        return int(QDialog::Rejected);
    });
    QTRY_VERIFY_WITH_TIMEOUT(dialog.pushButton->isEnabled(), Timeout);
    dialog.pushButton->click();
    QCOMPARE(licences, 1);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(prompts.asked.isEmpty());
}

void TestServerTexts::localFilesAreNeverRead()
{
    QFETCH(QString, where);
    lookAtServerText(where, Marker, [this](QWidget *window, QTextBrowser *view) {
        expectNothingLoaded(window, view);
    });
}

void TestServerTexts::hostileMarkupIsShownBounded_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("shortened");
    for (const HostileHtml &hostile : hostileHtml()) {
        for (const char *where : {"notes", "licence", "desktop"})
            QTest::addRow("%s, %s", where, hostile.name)
                << QString(where) << hostile.html << hostile.word << hostile.shortened;
    }
}

// Each of the three views lays out what the linear pass kept of it: the words, in bounded
// structure, and a note where the text was cut.
void TestServerTexts::hostileMarkupIsShownBounded()
{
    QFETCH(QString, where);
    QFETCH(QByteArray, html);
    QFETCH(QString, word);
    QFETCH(bool, shortened);
    for (const QString &path : {NotesPath, LicencePath, DesktopNotesPath})
        QVERIFY(m_server->putFile(path, html));
    lookAtServerText(where, word, [&](QWidget *window, QTextBrowser *view) {
        (void)view->document()->size();
        paintAsShown(window, QStringLiteral("hostile-%1").arg(QTest::currentDataTag()));
        QCOMPARE(unboundedLayout(view->document()), QString());
        // The device dialogs read their texts as Latin-1, which makes some longer than they
        // were: only a text cut in any case is checked for the note.
        if (shortened)
            QCOMPARE(view->document()->lastBlock().text(), ShortenedText);
    });
}

void TestServerTexts::labelsShowServerTextAsText_data()
{
    QTest::addColumn<QString>("where");
    // The silent check runs at every start; an offer shows the dialog by itself.
    QTest::newRow("self-update version, silent check") << "version";
    QTest::newRow("update title in the status display") << "title";
}

void TestServerTexts::labelsShowServerTextAsText()
{
    QFETCH(QString, where);
    // Unquoted: the catalogue is an INI file, which drops quotes.
    const QString image = QStringLiteral("<img src=%1>").arg(m_image);
    PromptRecorder prompts;
    QWidget *window = nullptr;
    QLabel *label = nullptr;
    QString expected;
    std::unique_ptr<kvSoftwareUpdateDialog> selfUpdate;
    std::unique_ptr<kvFirmwareUpdateDialog> deviceUpdate;
    std::unique_ptr<QWidget> header;
    if (where == "version") {
        QVERIFY(m_server->putFile("/updates/versions", "[desktop_linux]\nlatest-version=9.0.0 " +
                                                           image.toUtf8() +
                                                           "\npath=%1/desktop/setup.zip\n"));
        selfUpdate = std::make_unique<kvSoftwareUpdateDialog>();
        selfUpdate->startVersionCheck(true);
        QTRY_VERIFY_WITH_TIMEOUT(selfUpdate->isVisible(), Timeout);
        window = selfUpdate.get();
        label = selfUpdate->form()->wVersionNumber;
        expected = "Version 9.0.0 " + image;
    } else {
        QVERIFY(m_server->putFile(CataloguePath, "[wen]\nlatest-version=3.0.0\ntitle=WEN " +
                                                     image.toUtf8() +
                                                     "\nrelease_notes=%1/notes/wen.html\n"
                                                     "path=%1/packages/wen.zip\n"));
        // In a header and wired as the window has it for a panel's progress text.
        header = std::make_unique<QWidget>();
        header->resize(420, 47);
        auto *status = new MainProgressView(header.get());
        header->show();
        deviceUpdate =
            std::make_unique<kvFirmwareUpdateDialog>(QStringLiteral("QRI"), updateComponents());
        connect(deviceUpdate.get(), &kvFirmwareUpdateDialog::actionStarted, status,
                [status](const QString &text) {
                    status->setMessage(text, QString());
                    status->show();
                });
        connect(deviceUpdate.get(), &kvFirmwareUpdateDialog::requestForLMClearing,
                deviceUpdate.get(), &kvFirmwareUpdateDialog::proceedWithDownloads);
        deviceUpdate->checkForDeviceUpdates(false);
        deviceUpdate->show();
        QTRY_VERIFY_WITH_TIMEOUT(deviceUpdate->pushButton->isEnabled(), Timeout);
        deviceUpdate->pushButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!status->entryMessage(QString()).isEmpty(), Timeout);
        window = header.get();
        label = status->findChild<QLabel *>(QStringLiteral("kvActionLabel"));
        QVERIFY(label);
        expected = "Downloading WEN " + image;
    }
    QCOMPARE(label->text(), expected);
    paintAsShown(window, QStringLiteral("servertext-%1").arg(QTest::currentDataTag()));
    QCOMPARE(m_watch->opened(), QStringList());
    // The user reads the characters, the tag among them.
    QCOMPARE(shownText(label), expected);
    QVERIFY(prompts.asked.isEmpty());
}

void TestServerTexts::longValuesAreCutToALine_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("device update title") << "title";
    QTest::newRow("self-update version") << "version";
}

// A catalogue value of 680 KB (a 1 MiB catalogue holds one) reaches the list of offers, the
// status line and the version label as one short line: the dialog shows and repaints at once,
// where Qt shaped the whole value at each repaint before.
void TestServerTexts::longValuesAreCutToALine()
{
    QFETCH(QString, where);
    // With a line break, written as the INI format escapes it.
    const QByteArray start = "WEN update\\n";
    const QByteArray value = start + QByteArray("lorem ipsum ").repeated(680 * 1024 / 12);
    const auto isOneShortLine = [&](const QString &shown, const QString &before) {
        return shown.size() <= before.size() + kvServerLineMaxLength &&
               shown.startsWith(before + "WEN update lorem") && !shown.contains('\n') &&
               shown.endsWith(QChar(0x2026));
    };
    PromptRecorder prompts;
    EventLoopGaps gaps;
    gaps.start();
    std::unique_ptr<QWidget> window;
    if (where == "title") {
        QVERIFY(m_server->putFile(CataloguePath, "[wen]\nlatest-version=3.0.0\ntitle=" + value +
                                                     "\nrelease_notes=%1/notes/wen.html\n"
                                                     "path=%1/packages/wen.zip\n"));
        auto *dialog = new kvFirmwareUpdateDialog(QStringLiteral("QRI"), updateComponents());
        window.reset(dialog);
        dialog->checkForDeviceUpdates(false);
        dialog->show();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->wListOfUpdates->count(), 1, Timeout);
        QVERIFY(isOneShortLine(dialog->wListOfUpdates->item(0)->text(), QString()));
        // The user moves over the list and the window is uncovered: it repaints.
        for (int i = 0; i < 3; ++i) {
            dialog->wListOfUpdates->viewport()->repaint();
            (void)dialog->grab();
            QCoreApplication::processEvents();
        }
        QSignalSpy started(dialog, &kvFirmwareUpdateDialog::actionStarted);
        connect(dialog, &kvFirmwareUpdateDialog::requestForLMClearing, dialog,
                &kvFirmwareUpdateDialog::proceedWithDownloads);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled(), Timeout);
        dialog->pushButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, Timeout);
        QVERIFY(isOneShortLine(started.at(0).at(0).toString(), QStringLiteral("Downloading ")));
    } else {
        QVERIFY(m_server->putFile("/updates/versions", "[desktop_linux]\nlatest-version=9.0.0 " +
                                                           value +
                                                           "\npath=%1/desktop/setup.zip\n"));
        auto *dialog = new kvSoftwareUpdateDialog;
        window.reset(dialog);
        dialog->startVersionCheck(false);
        dialog->show();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), kvSoftwareUpdateDialog::State::Offered, Timeout);
        for (int i = 0; i < 3; ++i) {
            (void)dialog->grab();
            QCoreApplication::processEvents();
        }
        const QString shown = dialog->form()->wVersionNumber->text();
        QVERIFY2(isOneShortLine(shown, "Version 9.0.0 "), qPrintable(shown.left(200)));
    }
    // A cut value paints in milliseconds (under 100 ms with the sanitisers); the whole one held
    // the window for more than 8 s at each repaint. Room for a machine loaded with a build and
    // a parallel test run, which has stretched the gap to over 4 s.
    QVERIFY2(gaps.longest() < 6000, qPrintable(QString::number(gaps.longest())));
    QVERIFY(prompts.asked.isEmpty());
}

void TestServerTexts::oversizedCatalogueIsAFailedCheck_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("announced length") << int(KvTestHttpServer::Huge);
    QTest::newRow("no length") << int(KvTestHttpServer::Endless);
}

void TestServerTexts::oversizedCatalogueIsAFailedCheck()
{
    QFETCH(int, mode);
    m_server->setPathMode(CataloguePath, KvTestHttpServer::Mode(mode));
    PromptRecorder prompts;
    kvFirmwareUpdateDialog dialog(QStringLiteral("QRI"), updateComponents());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.checkForDeviceUpdates(false);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(ConnectionText), Timeout);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(dialog.wListOfUpdates->count(), 0);
    // The client stopped taking the body soon after the cap, far from its end.
    QVERIFY2(m_server->streamedBytes() < 32 * 1024 * 1024,
             qPrintable(QString::number(m_server->streamedBytes())));
}

void TestServerTexts::oversizedDownloadsFail_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("limit"); // ms to wait for the failure
    QTest::newRow("release notes") << NotesPath << kvMaxServerTextSize << Timeout;
    QTest::newRow("licence") << LicencePath << kvMaxServerTextSize << Timeout;
    // Hundreds of megabytes go through the local server before the cap shows.
    QTest::newRow("package") << PackagePath << kvMaxPackageSize << 8 * Timeout;
}

void TestServerTexts::oversizedDownloadsFail()
{
    QFETCH(QString, path);
    QFETCH(qint64, cap);
    QFETCH(int, limit);
    m_server->setPathMode(path, KvTestHttpServer::Endless);
    if (path == PackagePath)
        QVERIFY(m_server->putFile(CataloguePath, CatalogueWithoutLicence));
    PromptRecorder prompts;
    kvFirmwareUpdateDialog dialog(QStringLiteral("QRI"), updateComponents());
    QSignalSpy downloaded(&dialog, &kvFirmwareUpdateDialog::updatesDownloaded);
    connect(&dialog, &kvFirmwareUpdateDialog::requestForLMClearing, &dialog,
            &kvFirmwareUpdateDialog::proceedWithDownloads);
    dialog.checkForDeviceUpdates(false);
    dialog.show();
    if (path == NotesPath) {
        QTRY_COMPARE_WITH_TIMEOUT(dialog.wReleaseNotes->toPlainText(), NotesFailedText, Timeout);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(dialog.pushButton->isEnabled(), Timeout);
        dialog.pushButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            prompts.wasAsked(path == LicencePath ? LicenceFailedText : DownloadFailedText), limit);
    }
    QCOMPARE(downloaded.size(), 0);
    QVERIFY2(m_server->streamedBytes() < cap + 32 * 1024 * 1024,
             qPrintable(QString::number(m_server->streamedBytes())));
}

void TestServerTexts::oversizedSelfUpdateDownloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::newRow("release notes") << DesktopNotesPath << int(KvTestHttpServer::Endless);
    // Larger than any installer, announced: refused before a byte is stored.
    QTest::newRow("package") << DesktopPackagePath << int(KvTestHttpServer::Huge);
}

void TestServerTexts::oversizedSelfUpdateDownloads()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    m_server->setPathMode(path, KvTestHttpServer::Mode(mode));
    PromptRecorder prompts;
    kvSoftwareUpdateDialog dialog;
    dialog.startVersionCheck(false);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), kvSoftwareUpdateDialog::State::Offered, Timeout);
    if (path == DesktopNotesPath) {
        auto *notes = dialog.findChild<kvDownloadManager *>();
        QVERIFY(notes);
        QTRY_COMPARE_WITH_TIMEOUT(notes->failedDownloads().size(), 1, Timeout);
        QVERIFY(dialog.form()->wReleaseNotes->toPlainText().isEmpty());
        QVERIFY2(m_server->streamedBytes() < kvMaxServerTextSize + 32 * 1024 * 1024,
                 qPrintable(QString::number(m_server->streamedBytes())));
        return;
    }
    dialog.form()->pushButton->click(); // Update now
    QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(ArchiveText), Timeout);
    QCOMPARE(dialog.state(), kvSoftwareUpdateDialog::State::Refused);
    QCOMPARE(QDir(dialog.packageFolder()).entryList(QDir::Files), QStringList());
    QVERIFY2(m_server->streamedBytes() < 32 * 1024 * 1024,
             qPrintable(QString::number(m_server->streamedBytes())));
}

void TestServerTexts::hostileRepliesAreFailedTransfers_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("mode");
    const QStringList places{"device catalogue",     "device release notes", "licence",
                             "device package",       "desktop catalogue",    "desktop package",
                             "desktop release notes"};
    for (const QString &place : places) {
        QTest::addRow("%s, status 500, endless", qPrintable(place))
            << place << int(KvTestHttpServer::EndlessError);
        QTest::addRow("%s, one byte every 2 s", qPrintable(place))
            << place << int(KvTestHttpServer::Trickle);
    }
}

// An error page without end is refused by its status before its body is taken, and a body that
// keeps trickling in, though never stalled long enough for the stall timeout, falls below the
// least rate: both end as the failed fetch the user is told about, and the window keeps
// answering meanwhile.
void TestServerTexts::hostileRepliesAreFailedTransfers()
{
    QFETCH(QString, place);
    QFETCH(int, mode);
    const QString path = updatePlacePaths().value(place);
    if (path == PackagePath)
        QVERIFY(m_server->putFile(CataloguePath, CatalogueWithoutLicence));
    m_server->setPathMode(path, KvTestHttpServer::Mode(mode));
    m_server->setSlowChunks(1, 2000);
    // Short windows, still long enough for the loaded test server's other answers.
    setNetworkLeastRate({1024, 3000});

    // From the hostile request on, the window answers its events: the longest gap between the
    // ticks of a 20 ms timer stays far below a stalled window, with room for a loaded machine.
    EventLoopGaps gaps;
    QObject scope; // ends the connection with the row
    connect(m_server.get(), &KvTestHttpServer::requestReceived, &scope, [&](const QString &asked) {
        if (asked == path && !gaps.isActive())
            gaps.start();
    });
    // Anything past the server's first burst means the body was taken: the old client never
    // stopped, and would have held all of it.
    expectUpdateFailureTold(place, [this] { return m_server->streamedBytes() > 8 * 1024 * 1024; });
    QVERIFY(gaps.isActive());
    QVERIFY2(gaps.longest() < 10000, qPrintable(QString::number(gaps.longest())));
}

void TestServerTexts::serveFromThread(KvTestHttpServer::Mode mode, const QString &path)
{
    m_server = std::make_unique<KvTestHttpServer>(m_www->path());
    m_server->setPathMode(path, mode);
    m_server->addRedirect(QStringLiteral("/updates/eu/packages/moved.zip"), PackagePath);
    QVERIFY(m_server->listenInThread());
    QFile services(m_www->filePath("services"));
    QVERIFY(services.open(QIODevice::WriteOnly | QIODevice::Truncate));
    services.write("updatepath=" + m_server->baseUrl().toLatin1() + "/updates\n");
}

void TestServerTexts::heldBytesStayWithinTheBuffers_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("redirected");
    const int ok = KvTestHttpServer::Endless;
    const int error = KvTestHttpServer::EndlessError;
    QTest::newRow("catalogue, status 200") << "device catalogue" << ok << false;
    QTest::newRow("catalogue, status 500") << "device catalogue" << error << false;
    QTest::newRow("release notes, status 200") << "device release notes" << ok << false;
    QTest::newRow("release notes, status 500") << "device release notes" << error << false;
    QTest::newRow("device package, status 200") << "device package" << ok << false;
    QTest::newRow("device package, after a redirect") << "device package" << ok << true;
    QTest::newRow("desktop package, status 200") << "desktop package" << ok << false;
    QTest::newRow("desktop package, status 500") << "desktop package" << error << false;
}

// While the window is busy and reads nothing, a server that sends as fast as it is taken can
// push no more than the buffers on the way hold: the caps on what is read bound what is held.
void TestServerTexts::heldBytesStayWithinTheBuffers()
{
    QFETCH(QString, place);
    QFETCH(int, mode);
    QFETCH(bool, redirected);
    const QString path = updatePlacePaths().value(place);
    QByteArray catalogue = CatalogueWithoutLicence;
    if (redirected)
        catalogue.replace("wen.zip", "moved.zip");
    if (path == PackagePath)
        QVERIFY(m_server->putFile(CataloguePath, catalogue));
    serveFromThread(KvTestHttpServer::Mode(mode), path);

    PromptRecorder prompts;
    std::unique_ptr<kvFirmwareUpdateDialog> device;
    std::unique_ptr<kvSoftwareUpdateDialog> desktop;
    if (place.startsWith(QLatin1String("desktop"))) {
        desktop = std::make_unique<kvSoftwareUpdateDialog>();
        desktop->startVersionCheck(false);
        desktop->show();
        QTRY_COMPARE_WITH_TIMEOUT(desktop->state(), kvSoftwareUpdateDialog::State::Offered,
                                  Timeout);
        desktop->form()->pushButton->click(); // Update now
    } else {
        device = startDeviceUpdateDialog();
        if (path == PackagePath) {
            QTRY_VERIFY_WITH_TIMEOUT(device->pushButton->isEnabled(), Timeout);
            device->pushButton->click(); // Load
        }
    }
    QVERIFY(QTest::qWaitFor([this] { return m_server->streamedBytes() > 0; }, Timeout));

    // The window is busy: no event runs, so nothing reads the reply. Without a bound the server
    // goes on without end; with it the buffers fill and the server stalls. A second without a
    // byte shows the stall.
    const qint64 slack = 16 * 1024 * 1024;
    const qint64 atStart = m_server->streamedBytes();
    qint64 last = atStart;
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer busy;
    busy.start();
    while (m_server->streamedBytes() - atStart <= slack && quiet.elapsed() < 1000 &&
           busy.elapsed() < 4 * Timeout) {
        QThread::msleep(10);
        if (const qint64 now = m_server->streamedBytes(); now != last) {
            last = now;
            quiet.restart();
        }
    }
    const qint64 held = m_server->streamedBytes() - atStart;
    QVERIFY2(held <= slack, qPrintable(QString::number(held)));
    QVERIFY(quiet.elapsed() >= 1000);
}

KV_TEST_MAIN(TestServerTexts)
#include "tst_server_texts.moc"
