// The record pages of the main window as a user reads them: the column titled "Record #", the
// numbers under it from top to bottom and the header's sort indicator tell the same order, on
// opening and after a click on that header.
#include "library/kvdatabase.h"
#include "shell/kvcollectionwidget.h"
#include "support/e2ewindow.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/windowsetup.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QHeaderView>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The shown sections of the page's header titled "Record #".
QList<int> recordNumberSections(const QTableView *view)
{
    QList<int> sections;
    const QHeaderView *header = view->horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        if (!header->isSectionHidden(section) &&
            view->model()->headerData(section, Qt::Horizontal).toString() ==
                QLatin1String("Record #"))
            sections << section;
    }
    return sections;
}

QList<int> columnTopToBottom(const QTableView *view, int section)
{
    QList<int> values;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        values << view->model()->index(row, section).data().toInt();
    return values;
}

QList<int> numbers(int from, int to)
{
    QList<int> result;
    for (int n = from; from <= to ? n <= to : n >= to; n += from <= to ? 1 : -1)
        result << n;
    return result;
}

} // namespace

class TestWindowRecordOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void recordNumberColumn_data();
    void recordNumberColumn();

private:
    QTemporaryDir m_dir;
};

void TestWindowRecordOrder::init()
{
    kvtest::settingsOfReturningUser();
}

void TestWindowRecordOrder::recordNumberColumn_data()
{
    QTest::addColumn<bool>("alerts");
    QTest::addColumn<QList<int>>("ascending");
    // The fixture numbers alerts against their ids: id 10 + 2i holds sort id 1000 - i.
    QTest::newRow("alert page") << true << numbers(976, 1000);
    // The trips are given ids that run against their sort ids 1 to 6 likewise.
    QTest::newRow("trip page") << false << numbers(1, 6);
}

void TestWindowRecordOrder::recordNumberColumn()
{
    QFETCH(bool, alerts);
    QFETCH(QList<int>, ascending);
    const QString path = m_dir.filePath(QStringLiteral("%1.kvdl").arg(QTest::currentDataTag()));
    QVERIFY(kvtest::buildLibrary(path, kvdb::SchemaVersion, {6, 25}));
    QVERIFY(kvtest::execOnFile(path, {QStringLiteral("UPDATE records SET id = 10000 - id")}));

    kvtest::E2eWindow window(kvtest::simulatedWindowSetup());
    QVERIFY(window.libraryOpen(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.click(alerts ? window.alertBookEntry : window.mileageLogEntry);
    auto *view = qobject_cast<QTableView *>(window.pageStack()->currentWidget());
    QVERIFY(view);
    QCOMPARE(bool(qobject_cast<kvAlertBookView *>(view)), alerts);

    const QList<int> sections = recordNumberSections(view);
    QCOMPARE(sections.size(), 1);
    const int section = sections.first();
    QHeaderView *header = view->horizontalHeader();
    // The first column the user reads.
    QCOMPARE(header->logicalIndexAt(0), section);
    QCOMPARE(header->sortIndicatorSection(), section);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(columnTopToBottom(view, section), ascending);

    // A click on the title turns the order and the indicator round together.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), section);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QList<int> descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnTopToBottom(view, section), descending);
    QVERIFY(window.libraryClose());
}

KV_TEST_MAIN(TestWindowRecordOrder)
#include "tst_window_record_order.moc"
