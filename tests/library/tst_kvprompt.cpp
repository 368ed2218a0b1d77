#include "library/kvprompt.h"
#include "support/kvtestmain.h"
#include "support/openwatch.h"
#include "support/rendercheck.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

namespace {

kvPromptRequest threeButtons()
{
    kvPromptRequest r;
    r.icon = QMessageBox::Warning;
    r.text = "The Log data of this Korvane device does not belong to the current database.";
    r.informativeText = "How would you like to proceed?";
    // Roles make the box lay the buttons out in another order than they were added.
    r.buttons = {{"Cancel", QMessageBox::RejectRole},
                 {"Use current database", QMessageBox::AcceptRole},
                 {"Open other database", QMessageBox::ActionRole}};
    r.defaultButton = 1;
    return r;
}

QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

} // namespace

class TestKvPrompt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void buildBoxShowsRequest();
    void boxTextsShownAsWritten_data();
    void boxTextsShownAsWritten();
    void clickedIndexFollowsAddOrder_data();
    void clickedIndexFollowsAddOrder();
    void answererReplacesBox();
    void modelessAnswerArrivesThroughEventLoop();
    void modelessRealBoxReportsClickedIndex();
    void modelessBoxStaysAboveAShownWindow();
    void realBoxWhoseParentGoes();
    void fileDialogSeam();
    void progressReportsValues();
    void dialogRunnerReplacesExec();
};

void TestKvPrompt::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setProgressObserver({});
    kvprompt::setDialogRunner({});
}

void TestKvPrompt::buildBoxShowsRequest()
{
    std::unique_ptr<QMessageBox> box(kvprompt::buildBox(threeButtons()));
    QCOMPARE(box->windowTitle(), QString("Korvane Desktop"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->informativeText(), QString("How would you like to proceed?"));
    QCOMPARE(box->buttons().size(), 3);
    QCOMPARE(box->defaultButton()->text(), QString("Use current database"));
    QCOMPARE(kvprompt::clickedIndex(box.get()), -1);
}

void TestKvPrompt::boxTextsShownAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<bool>("rich"); // the box's own markup, asked for
    // %1: an <img> naming a local picture, as a folder or file name from a library can.
    QTest::newRow("text") << "The folder \"Trips %1\" could not be deleted."
                          << "" << false;
    QTest::newRow("informative text") << "The file could not be read."
                                      << "File: %1" << false;
    QTest::newRow("own markup") << "<p><b>Attention:</b></p><p>Import first.</p>"
                                << "" << true;
}

void TestKvPrompt::boxTextsShownAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(bool, rich);
    kvtest::OpenWatch watch;
    QVERIFY(watch.isValid());
    kvPromptRequest request;
    request.text = text.replace("%1", watch.probeImage());
    request.informativeText = informative.replace("%1", watch.probeImage());
    request.buttons = {{"Ok", QMessageBox::AcceptRole}};
    if (rich)
        request.textFormat = Qt::RichText;
    std::unique_ptr<QMessageBox> box(kvprompt::buildBox(request));
    box->open();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    kvtest::paintAsShown(box.get(), QStringLiteral("box-%1").arg(QTest::currentDataTag()));
    QCOMPARE(watch.opened(), QStringList());
    for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto *label = box->findChild<QLabel *>(name);
        if (!label || label->text().isEmpty())
            continue;
        // Plain: every character on screen, the tag among them. Rich: the markup is drawn.
        QVERIFY2((kvtest::shownText(label) == label->text()) != rich, name);
    }
}

void TestKvPrompt::clickedIndexFollowsAddOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("Cancel") << "Cancel" << 0;
    QTest::newRow("Use") << "Use current database" << 1;
    QTest::newRow("Open") << "Open other database" << 2;
}

void TestKvPrompt::clickedIndexFollowsAddOrder()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    std::unique_ptr<QMessageBox> box(kvprompt::buildBox(threeButtons()));
    box->open();
    QPushButton *b = buttonWithText(box.get(), text);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(kvprompt::clickedIndex(box.get()), index);
}

void TestKvPrompt::answererReplacesBox()
{
    QList<kvPromptRequest> seen;
    kvprompt::setAnswerer([&](const kvPromptRequest &r) {
        seen << r;
        return 2;
    });
    QCOMPARE(kvprompt::ask(threeButtons()), 2);
    kvprompt::tell(QMessageBox::Information, "T", "Done.", "Ok");
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(1).title, QString("T"));
    QCOMPARE(seen.at(1).buttons.size(), 1);
    QCOMPARE(seen.at(1).buttons.first().role, QMessageBox::RejectRole);
}

void TestKvPrompt::modelessAnswerArrivesThroughEventLoop()
{
    kvprompt::setAnswerer([](const kvPromptRequest &) { return 1; });
    int answer = -2;
    QObject context;
    kvprompt::askModeless(threeButtons(), &context, [&](int i) { answer = i; });
    QCOMPARE(answer, -2); // not re-entrant: the caller finishes first
    QTRY_COMPARE(answer, 1);

    // A receiver that is gone gets nothing.
    int late = -2;
    auto *gone = new QObject;
    kvprompt::askModeless(threeButtons(), gone, [&](int i) { late = i; });
    delete gone;
    QTest::qWait(20);
    QCOMPARE(late, -2);
}

void TestKvPrompt::modelessRealBoxReportsClickedIndex()
{
    int answer = -2;
    QObject context;
    kvprompt::askModeless(threeButtons(), &context, [&](int i) { answer = i; });
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) || [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if ((box = qobject_cast<QMessageBox *>(w)) && box->isVisible())
                return true;
        }
        return false;
    }());
    QTest::mouseClick(buttonWithText(box, "Open other database"), Qt::LeftButton);
    QTRY_COMPARE(answer, 2);
}

// A box without a loop of its own blocks no window and is kept above one on the screen: the
// first shown window at or above its owner, a modal dialog that would block that one, the next
// shown window once its own is hidden. It goes, unanswered, with its context.
void TestKvPrompt::modelessBoxStaysAboveAShownWindow()
{
    QMainWindow main;
    auto *panel = new QWidget;
    main.setCentralWidget(panel);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto *dialog = new QDialog(panel); // hidden, as a silent check's
    QObject context;
    int answers = 0;
    int asked = 0;
    auto open = [&](QWidget *owner, QObject *ctx) -> QMessageBox * {
        kvPromptRequest request = threeButtons();
        request.parent = owner;
        request.text = QStringLiteral("Box %1").arg(++asked);
        kvprompt::askModeless(request, ctx, [&](int) { ++answers; });
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible() && box->text() == request.text)
                return box;
        }
        return nullptr;
    };
    auto above = [](const QMessageBox *box) { return box->windowHandle()->transientParent(); };

    // The owner is hidden: above the window it belongs to.
    QPointer<QMessageBox> box = open(dialog, &context);
    QVERIFY(box);
    QVERIFY(box->isWindow());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(above(box), main.windowHandle());
    // No owner and a context that is no widget: above the main window.
    QPointer<QMessageBox> loose = open(nullptr, &context);
    QVERIFY(loose);
    QCOMPARE(above(loose), main.windowHandle());

    // Above the shown owner, and above the main window once the owner is hidden.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QPointer<QMessageBox> overDialog = open(dialog, &context);
    QVERIFY(overDialog);
    QCOMPARE(above(overDialog), dialog->windowHandle());
    dialog->hide();
    QTRY_COMPARE(above(overDialog), main.windowHandle());
    QVERIFY(overDialog->isVisible());

    // A modal dialog blocks the main window, so a box asked meanwhile goes above the dialog.
    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    QPointer<QMessageBox> overModal = open(panel, &context);
    QVERIFY(overModal);
    QCOMPARE(above(overModal), modal.windowHandle());
    modal.hide();

    // A box answered reports once; the boxes of a context that goes close unanswered.
    buttonWithText(loose, "Cancel")->click();
    QTRY_VERIFY(loose.isNull());
    QCOMPARE(answers, 1);
    auto *owner = new QObject;
    QPointer<QMessageBox> orphan = open(panel, owner);
    QVERIFY(orphan);
    delete owner;
    QVERIFY(!orphan || !orphan->isVisible());
    QTRY_VERIFY(orphan.isNull());
    QCOMPARE(answers, 1);
    for (QMessageBox *left : {box.data(), overDialog.data(), overModal.data()})
        delete left;
}

// The parent of an open box is deleted from the box's own event loop, as the window lets go of a
// device panel: the box goes with it, unanswered, and nothing of it is touched once it is gone.
void TestKvPrompt::realBoxWhoseParentGoes()
{
    auto *parent = new QWidget;
    parent->show();
    const QPointer<QWidget> guard(parent);
    kvPromptRequest request = threeButtons();
    request.parent = parent;
    QTimer::singleShot(0, parent, [parent] {
        QVERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        parent->deleteLater();
    });
    QCOMPARE(kvprompt::ask(request), -1);
    QVERIFY(guard.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestKvPrompt::fileDialogSeam()
{
    kvFileDialogRequest seen;
    kvprompt::setFileDialogAnswerer([&](const kvFileDialogRequest &r) {
        seen = r;
        return QString("/tmp/picked.kvdl");
    });
    kvFileDialogRequest r;
    r.kind = kvFileDialogRequest::SaveFile;
    r.caption = "New database";
    r.filter = "Database files (*.kvdl)";
    QCOMPARE(kvprompt::chooseFile(r), QString("/tmp/picked.kvdl"));
    QCOMPARE(seen.kind, kvFileDialogRequest::SaveFile);
    QCOMPARE(seen.filter, QString("Database files (*.kvdl)"));
}

void TestKvPrompt::progressReportsValues()
{
    QList<int> values;
    QString label;
    kvprompt::setProgressObserver([&](const QString &l, int min, int max, int v) {
        label = l;
        QCOMPARE(min, 0);
        QCOMPARE(max, 100);
        values << v;
    });
    kvprompt::Progress p("Working..");
    p.setRange(0, 100);
    p.show();
    p.setValue(10);
    p.setValue(55);
    p.close();
    QCOMPARE(values, (QList<int>{10, 55}));
    QCOMPARE(label, QString("Working.."));
}

void TestKvPrompt::dialogRunnerReplacesExec()
{
    QDialog dialog;
    int accepted = 0;
    connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    QDialog *seen = nullptr;
    kvprompt::setDialogRunner([&](QDialog *d) {
        seen = d;
        d->accept();
        return d->result();
    });
    QCOMPARE(kvprompt::runDialog(&dialog), int(QDialog::Accepted));
    QCOMPARE(seen, &dialog);
    QCOMPARE(accepted, 1);
    kvprompt::setDialogRunner([](QDialog *d) {
        d->reject();
        return d->result();
    });
    QCOMPARE(kvprompt::runDialog(&dialog), int(QDialog::Rejected));
    QCOMPARE(kvprompt::runDialog(nullptr), int(QDialog::Rejected));
}

KV_TEST_MAIN(TestKvPrompt)
#include "tst_kvprompt.moc"
