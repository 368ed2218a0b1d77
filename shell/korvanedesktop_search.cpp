// The search field of the window header: it filters the record view shown, the alerts by an SQL
// condition on their table model, the trips by in-memory filters combined with the folder's.
#include "shell/korvanedesktop.h"

#include "library/kvcollectioninfo.h"
#include "library/kvhelpers.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvsmartfilter.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "shell/kvcollectionwidget.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>
#include <QTime>

#include <cmath>

namespace {

// The forms a search text is read in, each parsed once per search.
struct SearchForms
{
    QString text;
    QString date; // "yyyyMMdd", empty when the text is no date
    QString time; // "hhmmss", empty when the text is no time
    bool isInteger = false;
    int integer = 0;
    bool isDecimal = false;
    double decimal = 0;
};

SearchForms parseSearch(const QString &text)
{
    const QLocale locale;
    SearchForms forms;
    forms.text = text;
    const QDate date = locale.toDate(text, shortDateFormat(locale));
    if (date.isValid())
        forms.date = date.toString(QStringLiteral("yyyyMMdd"));
    const QTime time = locale.toTime(text, QStringLiteral("hh:mm:ss"));
    if (time.isValid())
        forms.time = time.toString(QStringLiteral("hhmmss"));
    // Decimal only: "010" is ten, as the user reads it.
    forms.integer = locale.toInt(text, &forms.isInteger);
    forms.decimal = locale.toDouble(text, &forms.isDecimal);
    return forms;
}

kvProxyFilterRule *rule(const char *column, int op, const QVariant &value, int type)
{
    return new kvProxyFilterRule(QString::fromLatin1(column), op, value, type);
}

} // namespace

void KorvaneDesktop::performSearch()
{
    if (!libraryInfo.isOpen())
        return;
    QString text = searchField->text();
    if (text == tr("Search"))
        text.clear();
    const SearchForms forms = parseSearch(text);
    reloadUnreadTables();

    if (currentListItem && currentListItem == alertBookEntry) {
        if (!alertBookModel || !alertBookView)
            return;
        // Every value from the text goes in as a quoted literal: the search never changes
        // what the statement does.
        QString condition;
        if (!text.isEmpty()) {
            condition = kvSmartFilter::sqlStartsWith(QStringLiteral("location"), text) +
                        QLatin1String(" OR ") +
                        kvSmartFilter::sqlStartsWith(QStringLiteral("street"), text);
            if (!forms.date.isEmpty())
                condition += " OR date = " + kvSmartFilter::sqlLiteral(forms.date);
            if (!forms.time.isEmpty())
                condition += " OR time = " + kvSmartFilter::sqlLiteral(forms.time);
            if (forms.isInteger) {
                const QString number = kvSmartFilter::sqlLiteral(QString::number(forms.integer));
                condition += " OR number = " + number + " OR direction = " + number +
                             " OR speed LIKE " + number;
            }
        }
        alertBookModel->setFilter(condition);
        // Not read: the alert page shows none, which is not what the library holds.
        if (!alertBookModel->select())
            tellTableUnread(alertBookModel->lastError());
        // The columns are fitted to the alerts found.
        alertBookView->placeRows();
        alertBookView->resizeColumnsToContents();
        updateFooterMessage();
        return;
    }

    kvMileagelogView *view = nullptr;
    if (currentListItem && currentListItem == mileageLogEntry) {
        view = mileageLogView;
    } else if (auto *entry = dynamic_cast<kvCollectionWidgetItem *>(currentListItem)) {
        if (folderViews.contains(entry->view()))
            view = entry->view();
    }
    if (!view)
        return;
    if (text.isEmpty()) {
        view->setFilters({});
    } else {
        using namespace kvRule;
        auto *search = new kvProxyFilterGroup(QString(), false);
        for (const char *column : {"locationfrom", "streetfrom", "zipfrom", "locationto",
                                   "streetto", "zipto", "remarks"})
            search->addFilter(rule(column, Contains, text, Text));
        if (!forms.date.isEmpty())
            search->addFilter(rule("date", Is, forms.date, Date));
        const QString tripTypes[] = {tr("Private"), tr("Business"), tr("Commute")};
        for (int type = 1; type <= 3; ++type) {
            if (tripTypes[type - 1].left(text.size()) == text) {
                search->addFilter(rule("type", Is, type, Number));
                break;
            }
        }
        if (forms.isInteger) {
            search->addFilter(rule("number", Is, forms.integer, Number));
            search->addFilter(rule("speed", Is, forms.integer, Number));
        }
        // A time matches the trips that show exactly that time; compared as stored text, so
        // an empty cell never equals midnight.
        if (!forms.time.isEmpty()) {
            for (const char *column : {"starttime", "endtime", "duration"})
                search->addFilter(rule(column, Is, forms.time, Text));
        }
        // An odometer reading or distance as shown: typed in the unit shown, stored in
        // kilometres to a tenth.
        if (forms.isDecimal) {
            const double km = std::round(kvUnits::fromDisplay(forms.decimal) * 10.0) / 10.0;
            for (const char *column : {"startkm", "endkm", "distance"})
                search->addFilter(rule(column, Is, km, Number));
        }
        // A folder's search runs over its trips as the library holds them now.
        view->setFilters({search});
    }
    // Without the folder's trips a search in it finds nothing: the page stays as it is.
    if (!view->rowsUnread())
        view->resizeColumnsToContents();
    updateFooterMessage();
    // Print and Export follow the rows the page shows now.
    updatePrintMenu(currentListItem);
}

void KorvaneDesktop::updateSearchField()
{
    if (searchField->text().isEmpty())
        searchField->setText(tr("Search"));
}

void KorvaneDesktop::updateSearchFieldF()
{
    if (searchField->text() == tr("Search"))
        searchField->setText(QString());
}
