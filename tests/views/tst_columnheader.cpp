// The record views' column header: it stands in for the table's own header and must look and
// behave the same, however often styles, fonts and sections change under it.
#include "views/kvdataview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <functional>

namespace {

// A kvDataView with no record actions. viewportMargins is made public so lookOf can read the room
// the view reserves around its viewport, where a table view places its headers.
class RecordView : public kvDataView
{
public:
    using kvDataView::kvDataView;
    QList<QAction *> recordActions() override { return {}; }
    using QTableView::viewportMargins;
};

// The same view with the table's own header, set up as a table sets up its header.
class PlainHeaderView : public RecordView
{
public:
    // Replaces the header a kvDataView would show with a plain QHeaderView, set up the way
    // QTableView sets up its own, so the two views differ only in their headers.
    PlainHeaderView()
    {
        auto *header = new QHeaderView(Qt::Horizontal, this);
        header->setSectionsClickable(true);
        header->setHighlightSections(true);
        // The precision is copied from the header being replaced, so resizeColumnsToContents
        // measures the same rows in both views.
        header->setResizeContentsPrecision(horizontalHeader()->resizeContentsPrecision());
        setHorizontalHeader(header);
    }
};

// Titles of different lengths and filled cells make both titles and contents shape the column
// widths.
QStandardItemModel *makeModel(QObject *parent)
{
    auto *model = new QStandardItemModel(40, 6, parent);
    const QStringList titles = {QStringLiteral("Date"),           QStringLiteral("Time"),
                                QStringLiteral("Start location"), QStringLiteral("Km"),
                                QStringLiteral("Type"),           QStringLiteral("Note")};
    model->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("cell %1 %2").arg(r).arg(c)));
    }
    return model;
}

// The parts of a view's appearance the header affects: where the header sits, the margins around
// the viewport, and every section's width.
struct Look
{
    QRect header;
    QMargins margins;
    QList<int> sections;
    bool operator==(const Look &o) const
    {
        return header == o.header && margins == o.margins && sections == o.sections;
    }
};

Look lookOf(RecordView &view)
{
    Look look;
    look.header = view.horizontalHeader()->geometry();
    look.margins = view.viewportMargins();
    for (int i = 0; i < view.horizontalHeader()->count(); ++i)
        look.sections << view.horizontalHeader()->sectionSize(i);
    return look;
}

} // namespace

class tst_ColumnHeader : public QObject
{
    Q_OBJECT

private slots:
    void setUpAsTheTablesOwn();
    void sameLookThroughChanges_data();
    void sameLookThroughChanges();
};

void tst_ColumnHeader::setUpAsTheTablesOwn()
{
    RecordView view;
    QTableView table;
    const QHeaderView *ours = view.horizontalHeader();
    const QHeaderView *own = table.horizontalHeader();
    QCOMPARE(ours->orientation(), Qt::Horizontal);
    QCOMPARE(ours->parentWidget(), &view);
    QCOMPARE(ours->sectionsClickable(), own->sectionsClickable());
    QCOMPARE(ours->highlightSections(), own->highlightSections());
    QCOMPARE(ours->isFirstSectionMovable(), own->isFirstSectionMovable());
    QCOMPARE(ours->sectionsMovable(), own->sectionsMovable());
    QCOMPARE(ours->isSortIndicatorShown(), own->isSortIndicatorShown());
    QCOMPARE(ours->stretchLastSection(), own->stretchLastSection());
    QCOMPARE(ours->cascadingSectionResizes(), own->cascadingSectionResizes());
    QCOMPARE(ours->defaultSectionSize(), own->defaultSectionSize());
    QCOMPARE(ours->minimumSectionSize(), own->minimumSectionSize());
    QCOMPARE(ours->defaultAlignment(), own->defaultAlignment());
    QCOMPARE(ours->sizePolicy(), own->sizePolicy());
}

void tst_ColumnHeader::sameLookThroughChanges_data()
{
    QTest::addColumn<int>("fixedHeight");
    QTest::addColumn<QString>("headerStyle");
    // The windows' own header height and style, one lower and one higher than the titles need,
    // and a header whose height follows its titles.
    const QString style = QStringLiteral(
        "QHeaderView::section { font-size:10px;border:0; border-bottom:1px solid #000; "
        "background-color: #cbd4d8; color: #57676f; }");
    QTest::newRow("fixed as in the windows") << 28 << style;
    QTest::newRow("fixed below the titles") << 8 << style;
    QTest::newRow("fixed above the titles") << 60 << style;
    // -1 leaves the height unfixed, so the header's size hint decides it and is compared as well.
    QTest::newRow("free height, styled") << -1 << style;
    QTest::newRow("free height, plain") << -1 << QString();
}

void tst_ColumnHeader::sameLookThroughChanges()
{
    QFETCH(int, fixedHeight);
    QFETCH(QString, headerStyle);

    // Both views sit in one layout over one model, so any difference between them can come only
    // from their headers.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *ours = new RecordView;
    auto *plain = new PlainHeaderView;
    layout->addWidget(ours);
    layout->addWidget(plain);
    QStandardItemModel *model = makeModel(&window);
    const QList<RecordView *> views = {ours, plain};
    for (RecordView *view : views) {
        view->setModel(model);
        // Sorting turns on the header's sort indicator, one more thing both headers must draw and
        // size alike.
        view->setSortingEnabled(true);
        view->horizontalHeader()->setStyleSheet(headerStyle);
        if (fixedHeight >= 0)
            view->horizontalHeader()->setFixedHeight(fixedHeight);
    }
    window.resize(900, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY_COMPARE retries while events are processed, because headers settle their geometry in
    // layout passes that run after show().
    QTRY_COMPARE(lookOf(*ours), lookOf(*plain));
    if (fixedHeight < 0)
        QCOMPARE(ours->horizontalHeader()->sizeHint(), plain->horizontalHeader()->sizeHint());

    // What happens to the views while the window lives: each step must leave them alike.
    const QList<std::function<void(RecordView *)>> steps = {
        [](RecordView *v) { v->sortByColumn(2, Qt::DescendingOrder); },
        [](RecordView *v) { v->resizeColumnsToContents(); },
        [](RecordView *v) {
            QFont font = v->font();
            font.setPixelSize(19);
            v->setFont(font);
        },
        [](RecordView *v) { v->setStyleSheet(QStringLiteral("QTableView { font-size: 15px; }")); },
        [&](RecordView *v) {
            v->horizontalHeader()->setStyleSheet(
                headerStyle + QStringLiteral(" QHeaderView::section { padding: 9px; }"));
        },
        [](RecordView *v) { v->setColumnHidden(1, true); },
        [](RecordView *v) {
            // A two-line title makes the header need taller sections, testing how both headers
            // grow, or keep their fixed height.
            v->model()->setHeaderData(0, Qt::Horizontal,
                                      QStringLiteral("A much longer title\non two lines"));
        },
        [](RecordView *v) { v->resizeColumnsToContents(); },
    };
    // Steps build on one another. Each step is applied to both views before they are compared, so
    // a difference any step leaves is reported with that step's index.
    for (int i = 0; i < steps.size(); ++i) {
        for (RecordView *view : views)
            steps[i](view);
        QTRY_VERIFY2(lookOf(*ours) == lookOf(*plain), qPrintable(QStringLiteral("step %1").arg(i)));
        if (fixedHeight >= 0)
            QCOMPARE(ours->horizontalHeader()->height(), fixedHeight);
    }
}

// QTEST_MAIN creates the application object the widgets need before running the slots.
QTEST_MAIN(tst_ColumnHeader)
#include "tst_columnheader.moc"
