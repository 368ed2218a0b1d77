/*
 * Edits a smart folder as a list of rule rows. Each row holds a field combo, an operator combo and
 * one value editor whose kind follows the field's value type. The static tables are loaded into
 * name, column, type and operator maps by initRuleTables. addRuleRow builds the editable rows, and
 * addPlainRow shows a stored rule the tables can't express as a read-only label. A field change
 * rebuilds its row through updateRow. On save, every row is read back into a kvSmartFilter through
 * ruleValueText, and store writes only the parts that differ from the folder as first read.
 */
#include "views/kvsmartselectiondialog.h"

#include "library/devicecoordinates.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvplaintext.h"
#include "library/kvprompt.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "views/kvmileagelogview.h"

#include "ui_smartselectiondialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTimeEdit>

namespace {

// name is the untranslated label and also the key of fieldColumns and fieldValueTypes; column is
// the stored column name; valueType chooses the operator list and the kind of value editor.
struct Field
{
    const char *name;
    const char *column;
    int valueType;
};

// The fields a rule can test, in the order the field combo box lists them.
const Field Fields[] = {
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Date"), "date", kvRule::Date},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Trip #"), "number", kvRule::Number},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Trip type"), "type", kvRule::TripType},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Start time"), "starttime", kvRule::Time},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "End time"), "endtime", kvRule::Time},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Duration"), "duration", kvRule::Number},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Start (%1)"), "startkm", kvRule::Number},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "End (%1)"), "endkm", kvRule::Number},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Distance"), "distance", kvRule::Number},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "From postal"), "zipfrom", kvRule::PostalCode},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "From street"), "streetfrom", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "From city"), "locationfrom", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "To postal"), "zipto", kvRule::PostalCode},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "To street"), "streetto", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "To city"), "locationto", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Pitstop"), "pitstopinfo", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Route"), "routevia", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Notes"), "remarks", kvRule::Text},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "From GPS location"), "startgps", kvRule::Gps},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "To GPS location"), "stopgps", kvRule::Gps},
};

// text is untranslated until a combo is filled; code is what a rule stores. The order of a list is
// what maps a combo index to its code.
struct Operator
{
    const char *text;
    int code;
};

const Operator TextOperators[] = {
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "contains"), kvRule::Contains},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "does not contain"), kvRule::NotContains},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is"), kvRule::Is},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is not"), kvRule::IsNot},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "starts with"), kvRule::StartsWith},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "ends with"), kvRule::EndsWith},
};
// The plain "is" and "is not" still show translated: trDialog looks them up in the same context,
// where TextOperators registers those same texts.
const Operator NumberOperators[] = {
    {"is", kvRule::Is},
    {"is not", kvRule::IsNot},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is greater than"), kvRule::GreaterThan},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is less than"), kvRule::LessThan},
};
const Operator DateOperators[] = {
    {"is", kvRule::Is},
    {"is not", kvRule::IsNot},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is on or after"), kvRule::OnOrAfter},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is on or before"), kvRule::OnOrBefore},
};
const Operator TimeOperators[] = {
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is after"), kvRule::After},
    {QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "is before"), kvRule::Before},
};
// Trip type and GPS position share this list.
const Operator EqualityOperators[] = {
    {"is", kvRule::Is},
    {"is not", kvRule::IsNot},
};
// Postal codes take both text and ordering operators. Every text here is a plain literal that
// TextOperators or NumberOperators already registers under the same context.
const Operator PostalOperators[] = {
    {"contains", kvRule::Contains},
    {"does not contain", kvRule::NotContains},
    {"is", kvRule::Is},
    {"is not", kvRule::IsNot},
    {"is greater than", kvRule::GreaterThan},
    {"is less than", kvRule::LessThan},
};

// The position in this list is the value a trip-type rule stores, because ruleValueText returns
// the combo's current index. The empty first entry is added untranslated, as a blank item.
const char *const TripTypes[] = {
    "",
    QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Private"),
    QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Business"),
    QT_TRANSLATE_NOOP("kvSmartSelectionDialog", "Commute"),
};

// Width of each field combo, operator combo and value editor. addPlainRow sizes its label from it,
// so a plain row spans the same width as an editable one.
constexpr int EditorWidth = 150;
// Times and durations are stored as six digits with no separators, e.g. 08:30:05 as "083005".
// Dates are stored as year, month and day digits with no separators.
constexpr char TimeFormat[] = "hhmmss";
constexpr char DateFormat[] = "yyyyMMdd";
// Where an editor remembers the stored text it was made for and the text it first showed, so
// an untouched distance is stored exactly as it was (no round trip through miles).
constexpr char StoredValueProperty[] = "kvStoredValue";
constexpr char ShownValueProperty[] = "kvShownValue";

// Translates in the same context the tables register with QT_TRANSLATE_NOOP, so the untranslated
// texts kept in the maps find their translations when a combo is filled.
QString trDialog(const char *text)
{
    return QCoreApplication::translate("kvSmartSelectionDialog", text);
}

// Odometer readings and distances are stored in km; the editor takes them in the unit shown.
bool isDistanceColumn(const QString &column)
{
    return column == QLatin1String("startkm") || column == QLatin1String("endkm") ||
           column == QLatin1String("distance");
}

// 'g' with 12 significant digits drops trailing zeros, so a converted 12.5 reads "12.5" rather
// than a padded form.
QString numberText(double value)
{
    return QString::number(value, 'g', 12);
}

// One part of a GPS text in the exact form latitudeText/longitudeText write, parsed; 0 when it
// has another form (parse* would read a stray word as 0 or a wrong hemisphere as -1).
int parsePositionPart(const QString &text, bool latitude)
{
    // Accepts a hemisphere letter, one to three degree digits, then minutes with exactly four
    // decimals, e.g. "N 52 22.1234"; anything else is refused before parsing.
    static const QRegularExpression latitudeForm(
        QStringLiteral("^[NS] \\d{1,3} \\d{1,2}\\.\\d{4}$"));
    static const QRegularExpression longitudeForm(
        QStringLiteral("^[EW] \\d{1,3} \\d{1,2}\\.\\d{4}$"));
    // Trimmed because splitting "lat, long" at the comma leaves a leading space on the second
    // part.
    const QString part = text.trimmed();
    if (!(latitude ? latitudeForm : longitudeForm).match(part).hasMatch())
        return 0;
    const int value = latitude ? parseLatitude(part) : parseLongitude(part);
    // Any result that is not positive becomes 0, which ruleValueText treats as a refusal.
    return value > 0 ? value : 0;
}

// An empty or unparsable value leaves the editor at its default time. Used for time rules and also
// for duration, which is a Number field edited as a time.
QTimeEdit *newTimeEdit(const QVariant &value)
{
    auto *edit = new QTimeEdit;
    const QTime time = QTime::fromString(value.toString(), QLatin1String(TimeFormat));
    if (time.isValid())
        edit->setTime(time);
    edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    return edit;
}

// Stores the folder as the editor has it: a new smart folder, or the changed parts of the one
// edited, checked against the file.
kvFolderWrite writeSmartFolder(const kvCollectionInfo &folder, bool editing, kvFolderParts changed,
                               int *id, QSqlError *error)
{
    // An insert still being written ends first.
    kvTableModel::waitForWrites();
    // Writes through the default database connection.
    QSqlDatabase db = QSqlDatabase::database();
    if (!editing)
        return addUniqueSmartCollection(folder, id, db, error);
    *id = folder.id();
    return updateFolder(folder, changed, db, error);
}

} // namespace

kvSmartSelectionDialog::kvSmartSelectionDialog(QWidget *parent)
    : kvSmartSelectionDialog(kvCollectionInfo(), parent)
{}

kvSmartSelectionDialog::kvSmartSelectionDialog(const kvCollectionInfo &folder, QWidget *parent)
    : QDialog(parent)
    , collection(folder)
    , form(std::make_unique<Ui_SmartSelectionDialog>())
{
    // The stylesheet set in initRuleTables selects #SmartSelectionDialog, so the dialog needs this
    // name when the caller gave none.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SmartSelectionDialog"));
    form->setupUi(this);
    setFixedSize(644, 361);
    initRuleTables();
}

kvSmartSelectionDialog::~kvSmartSelectionDialog() = default;

// Order matters: the maps must be filled before the first addRuleRow, because every row builds its
// combos from fieldNames, operatorTexts and operatorCodes.
void kvSmartSelectionDialog::initRuleTables()
{
    // Save starts disabled. The name field enables it through saveAllowed, and an edited folder
    // enables it when its name is set further down, after the connection exists.
    form->pushButton_2->setEnabled(false);
    ruleRowCount = 0;
    // The all/any chooser and its labels appear only once there are several rules; rowCountChanged
    // toggles them as rows come and go.
    form->label_2->hide();
    form->label_4->hide();
    form->comboBox->hide();
    connect(form->selectionName, &QLineEdit::textChanged, this,
            &kvSmartSelectionDialog::saveAllowed);
    setStyleSheet(QStringLiteral("#SmartSelectionDialog { background-color:#cbd4d8; }"));

    for (const Field &field : Fields) {
        const QString name = QLatin1String(field.name);
        fieldNames << name;
        fieldColumns.insert(name, QLatin1String(field.column));
        fieldValueTypes.insert(name, field.valueType);
    }
    // Fills two parallel lists per value type: operatorTexts[t][i] is what the combo shows at
    // index i, and operatorCodes[t][i] is the code a rule stores for it.
    const auto addOperators = [this](int valueType, const auto &list) {
        for (const Operator &op : list) {
            operatorTexts[valueType] << QLatin1String(op.text);
            operatorCodes[valueType] << op.code;
        }
    };
    addOperators(kvRule::Text, TextOperators);
    addOperators(kvRule::Number, NumberOperators);
    addOperators(kvRule::Date, DateOperators);
    addOperators(kvRule::Time, TimeOperators);
    addOperators(kvRule::TripType, EqualityOperators);
    addOperators(kvRule::Gps, EqualityOperators);
    addOperators(kvRule::PostalCode, PostalOperators);

    if (isEditing()) {
        setWindowTitle(tr("Edit Smart MileageLog folder"));
        // The match type is the combo's index. It is set here even though the combo stays hidden
        // until a second row exists.
        form->comboBox->setCurrentIndex(collection.matchType());
    } else {
        setWindowTitle(tr("New Smart MileageLog folder"));
    }
    form->lw->setObjectName(QStringLiteral("lw"));
    form->lw->setStyleSheet(
        QStringLiteral("#lw { background-color:#f2f4f6; padding-left:10px;} "
                       "#lw::item { height:35px; border:0;padding:0;margin:0;}"));
    form->selectionName->setContextMenuPolicy(Qt::NoContextMenu);

    if (isEditing()) {
        form->selectionName->setText(collection.name());
        const QList<kvSmartFilter> rules = collection.rules();
        // An edited folder without rules still gets one empty row, so the list never starts empty.
        if (rules.isEmpty())
            addRuleRow(0);
        for (int i = 0; i < rules.size(); ++i)
            addRuleRow(i, rules.at(i));
    } else {
        addRuleRow(0);
    }
    // A single row can't be removed. doAddRow and doRemoveRow keep this true as the count changes.
    if (form->lw->count() == 1)
        removeButtonOf(0)->setEnabled(false);

    connect(form->pushButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(form->pushButton_2, &QPushButton::clicked, this,
            &kvSmartSelectionDialog::saveSmartCollection);
    form->pushButton_2->setDefault(true);
}

void kvSmartSelectionDialog::setFolderNames(const QStringList &names)
{
    folderNames = names;
}

// Items follow Fields order, so combo index i maps back through fieldNames[i]. Labels with "(%1)"
// get the current unit, e.g. "Start (mi)" in miles mode.
QComboBox *kvSmartSelectionDialog::createFieldCombo() const
{
    auto *combo = new QComboBox;
    combo->setFixedWidth(EditorWidth);
    const QString unit = kvUnits::miles() ? tr("mi") : tr("km");
    for (const QString &name : fieldNames) {
        QString text = trDialog(name.toLatin1().constData());
        if (name.contains(QLatin1String("(%1)")))
            text = text.arg(unit);
        combo->addItem(text);
    }
    return combo;
}

QComboBox *kvSmartSelectionDialog::createOperatorCombo(int valueType) const
{
    auto *combo = new QComboBox;
    combo->setFixedWidth(EditorWidth);
    for (const QString &text : operatorTexts.value(valueType))
        combo->addItem(trDialog(text.toLatin1().constData()));
    return combo;
}

// Chooses the editor by value type and fills it from the stored value. ruleValueText reads each
// kind back in the same stored form.
QWidget *kvSmartSelectionDialog::createValueEditor(const QVariant &value, const QString &column,
                                                   int valueType) const
{
    QWidget *editor = nullptr;
    switch (valueType) {
    case kvRule::Date: {
        auto *edit = new QDateEdit;
        const QString text = value.toString();
        // A new row starts at today's date; a stored value is read in DateFormat.
        edit->setDate(text.isEmpty() ? QDate::currentDate()
                                     : QDate::fromString(text, QLatin1String(DateFormat)));
        edit->setDisplayFormat(shortDateFormat(QLocale()));
        edit->setCalendarPopup(true);
        editor = edit;
        break;
    }
    case kvRule::Time:
        editor = newTimeEdit(value);
        break;
    case kvRule::TripType: {
        auto *combo = new QComboBox;
        for (const char *type : TripTypes)
            combo->addItem(*type ? trDialog(type) : QString());
        bool ok = false;
        const int index = value.toString().trimmed().toInt(&ok);
        // The stored value is the index. Non-numeric or out-of-range text, e.g. "x" or "7", falls
        // back to the blank entry 0.
        combo->setCurrentIndex(ok && index >= 0 && index < combo->count() ? index : 0);
        editor = combo;
        break;
    }
    case kvRule::Gps: {
        auto *edit = new QLineEdit;
        // The stored form is "longitude:latitude" but the display puts latitude first: "123:456"
        // shows latitudeText(456), then longitudeText(123). Any other shape leaves the field
        // empty.
        const QStringList parts = value.toString().split(QLatin1Char(':'));
        if (parts.size() == 2) {
            edit->setText(QStringLiteral("%1, %2").arg(latitudeText(parts.at(1).toUInt()),
                                                       longitudeText(parts.at(0).toUInt())));
        }
        editor = edit;
        break;
    }
    case kvRule::Text:
    case kvRule::Number:
    case kvRule::PostalCode:
        // Duration is a Number field but is edited as a time, in TimeFormat.
        if (column == QLatin1String("duration")) {
            editor = newTimeEdit(value);
        } else {
            auto *edit = new QLineEdit;
            QString text = value.toString();
            bool ok = false;
            // In miles mode a stored km distance is shown converted. Non-distance columns, and
            // texts that don't read as numbers, are shown unchanged.
            const double km = kvRule::number(text, &ok);
            if (valueType == kvRule::Number && isDistanceColumn(column) && kvUnits::miles() && ok)
                text = numberText(kvUnits::toDisplay(km, true));
            edit->setText(text);
            // Both texts are recorded so ruleValueText can tell whether the user touched the
            // field.
            edit->setProperty(StoredValueProperty, value.toString());
            edit->setProperty(ShownValueProperty, text);
            editor = edit;
        }
        break;
    // Any other value type gets an empty line edit. ruleValueText reads it back as empty text,
    // which stops the save.
    default:
        editor = new QLineEdit;
        break;
    }
    editor->setFixedWidth(EditorWidth);
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    return editor;
}

// valueItem is the row's third layout item, the fixed-size container, whose first item is the
// editor. An empty result means the editor is missing, of an unexpected kind, or holds a GPS text
// that won't parse; saveSmartCollection then stops without saving.
QVariant kvSmartSelectionDialog::ruleValueText(QLayoutItem *valueItem, const QString &column,
                                               int valueType) const
{
    QWidget *container = valueItem ? valueItem->widget() : nullptr;
    QLayout *layout = container ? container->layout() : nullptr;
    QLayoutItem *item = layout && layout->count() > 0 ? layout->itemAt(0) : nullptr;
    QWidget *editor = item ? item->widget() : nullptr;
    if (!editor)
        return QString();

    switch (valueType) {
    case kvRule::Date:
        if (auto *edit = qobject_cast<QDateEdit *>(editor))
            return edit->date().toString(QLatin1String(DateFormat));
        break;
    case kvRule::Time:
        if (auto *edit = qobject_cast<QTimeEdit *>(editor))
            return edit->time().toString(QLatin1String(TimeFormat));
        break;
    case kvRule::TripType:
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            return combo->currentIndex();
        break;
    case kvRule::Gps:
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // The text must split into exactly two parts: "a, b, c" gives three and is refused.
            const QStringList parts = edit->text().split(QLatin1Char(','), Qt::KeepEmptyParts);
            if (parts.size() != 2)
                break;
            const int latitude = parsePositionPart(parts.at(0), true);
            const int longitude = parsePositionPart(parts.at(1), false);
            // A part that is no position would be stored as 0 and match nothing: refuse it.
            if (latitude <= 0 || longitude <= 0)
                break;
            // Longitude goes first: latitude 456 with longitude 123 gives "123:456", the form
            // createValueEditor splits.
            return QStringLiteral("%1:%2").arg(longitude).arg(latitude);
        }
        break;
    case kvRule::Text:
    case kvRule::Number:
    case kvRule::PostalCode:
        if (column == QLatin1String("duration")) {
            if (auto *edit = qobject_cast<QTimeEdit *>(editor))
                return edit->time().toString(QLatin1String(TimeFormat));
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            const QString text = edit->text();
            // Only distances shown in miles need converting; everything else is stored as typed.
            if (valueType != kvRule::Number || !isDistanceColumn(column) || !kvUnits::miles())
                return text;
            if (editor->property(ShownValueProperty).toString() == text &&
                editor->property(StoredValueProperty).isValid())
                return editor->property(StoredValueProperty).toString();
            bool ok = false;
            const double miles = kvRule::number(text, &ok);
            // Typed miles are converted back to km. Text that isn't a number is stored as typed.
            return ok ? numberText(kvUnits::fromDisplay(miles, true)) : text;
        }
        break;
    default:
        break;
    }
    return QString();
}

// Row layout by position: 0 field combo, 1 operator combo, 2 value container, then the remove and
// add buttons. updateRow, ruleValueText and saveSmartCollection read items by these positions; a
// plain row has its label first instead.
QWidget *kvSmartSelectionDialog::newRowWidget()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return row;
}

// The position in the object names serves only the stylesheet selectors. After later inserts it
// need not match the row's index, so rows are found by widget in itemOfButton and by name prefix
// in removeButtonOf.
void kvSmartSelectionDialog::addRowButtons(QWidget *row, int position)
{
    auto *remove = new QPushButton;
    const QString removeName = QStringLiteral("btnRemove%1").arg(position);
    remove->setObjectName(removeName);
    remove->setStyleSheet(
        QStringLiteral("#%1 { border:0;margin:0;padding:0;image:url(:/images/smartselection/"
                       "remove.png) } #%1:disabled { border:0;margin:0;padding:0;image:url(:/"
                       "images/smartselection/remove_disabled.png) }")
            .arg(removeName));
    remove->setFixedSize(19, 19);
    connect(remove, &QPushButton::clicked, this, &kvSmartSelectionDialog::doRemoveRow);

    auto *add = new QPushButton;
    const QString addName = QStringLiteral("btnAdd%1").arg(position);
    add->setObjectName(addName);
    add->setStyleSheet(QStringLiteral("#%1 { border:0;margin:0;padding:0;image:url(:/images/"
                                      "smartselection/add.png) }")
                           .arg(addName));
    add->setFixedSize(19, 19);
    connect(add, &QPushButton::clicked, this, &kvSmartSelectionDialog::doAddRow);

    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    layout->addWidget(remove, 0, Qt::AlignRight);
    layout->addWidget(add, 0, Qt::AlignRight);
}

// The count is raised before the item is inserted, and rowCountChanged updates the all/any
// controls from it.
void kvSmartSelectionDialog::insertRow(int position, QWidget *row)
{
    ++ruleRowCount;
    rowCountChanged();
    auto *item = new QListWidgetItem;
    form->lw->insertItem(position, item);
    form->lw->setItemWidget(item, row);
}

// One row shows label_3 alone; two or more show the all/any combo with label_2 and label_4
// instead.
void kvSmartSelectionDialog::rowCountChanged()
{
    const bool several = ruleRowCount > 1;
    form->label_2->setVisible(several);
    form->comboBox->setVisible(several);
    form->label_4->setVisible(several);
    form->label_3->setVisible(!several);
}

void kvSmartSelectionDialog::addRuleRow(int position)
{
    addRuleRow(position, kvSmartFilter());
}

// An all-empty rule makes a new row: the first field (Date), its date operators and today's date.
void kvSmartSelectionDialog::addRuleRow(int position, const kvSmartFilter &rule)
{
    const bool empty = rule.column().isEmpty() && !rule.operatorType().isValid();
    int fieldIndex = 0;
    int valueType = kvRule::Date;
    if (!empty) {
        // fieldColumns.key finds the label for a column. An unknown column gives an empty key and
        // index -1, and so does a type mismatch: a "duration" rule stored with type Time instead
        // of Number becomes a plain row.
        fieldIndex = fieldNames.indexOf(fieldColumns.key(rule.column()));
        bool ok = false;
        valueType = rule.operatorType().toInt(&ok);
        // Rows the editor can't show faithfully are kept untouched instead.
        if (fieldIndex < 0 || !ok ||
            valueType != fieldValueTypes.value(fieldNames.at(fieldIndex))) {
            addPlainRow(position, rule);
            return;
        }
    }

    QWidget *row = newRowWidget();
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    QComboBox *field = createFieldCombo();
    field->setCurrentIndex(fieldIndex);
    QComboBox *op = createOperatorCombo(valueType);
    if (!empty) {
        // The stored code is looked up among this type's codes; an unknown code selects the first
        // operator.
        const int index = operatorCodes.value(valueType).indexOf(rule.filterOperator().toInt());
        op->setCurrentIndex(index < 0 ? 0 : index);
    }
    auto *container = new QWidget;
    // 35 pixels high, matching the item height the list's stylesheet sets.
    container->setFixedSize(180, 35);
    auto *containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    containerLayout->addWidget(createValueEditor(empty ? QVariant(QString()) : rule.value(),
                                                 empty ? QString() : rule.column(), valueType),
                               0, Qt::AlignCenter);
    layout->addWidget(field, 0, Qt::AlignLeft);
    layout->addWidget(op);
    layout->addWidget(container);
    addRowButtons(row, position);
    insertRow(position, row);
    // Connected only after the stored field index is set, so building the row never runs
    // updateRow, which would replace the stored value with an empty editor.
    connect(field, &QComboBox::currentIndexChanged, this, &kvSmartSelectionDialog::updateRow);
}

// The rule is kept in plainRules under its row widget. saveSmartCollection writes it back
// unchanged and doRemoveRow drops it with the row.
void kvSmartSelectionDialog::addPlainRow(int position, const kvSmartFilter &rule)
{
    QWidget *row = newRowWidget();
    auto *label = new QLabel(tr("Rule kept as stored: %1, operator %2, type %3, value \"%4\"")
                                 .arg(rule.column(), rule.filterOperator().toString(),
                                      rule.operatorType().toString(), rule.value()));
    label->setObjectName(QStringLiteral("plainRule"));
    // The rule comes from the library as it was stored.
    label->setTextFormat(Qt::PlainText);
    // 150 * 2 + 180 + 2 * 15 = 510, the span of both combos, the value container and the two
    // 15-pixel gaps.
    label->setFixedWidth(EditorWidth * 2 + 180 + 2 * 15);
    label->setToolTip(kvPlainToolTip(label->text()));
    row->layout()->addWidget(label);
    addRowButtons(row, position);
    plainRules.insert(row, rule);
    insertRow(position, row);
}

QListWidgetItem *kvSmartSelectionDialog::itemOfButton(QObject *button) const
{
    // addWidget made the row widget the button's parent, so the row is matched against each item's
    // widget in turn. A null sender or an unlisted row gives nullptr.
    auto *row = button ? qobject_cast<QWidget *>(button->parent()) : nullptr;
    for (int i = 0; row && i < form->lw->count(); ++i) {
        if (form->lw->itemWidget(form->lw->item(i)) == row)
            return form->lw->item(i);
    }
    return nullptr;
}

QPushButton *kvSmartSelectionDialog::removeButtonOf(int row) const
{
    QWidget *widget = form->lw->itemWidget(form->lw->item(row));
    if (!widget)
        return nullptr;
    // Found by name prefix among the row's own children; nullptr if the row has no such button.
    const auto buttons = widget->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    for (QPushButton *button : buttons) {
        if (button->objectName().startsWith(QLatin1String("btnRemove")))
            return button;
    }
    return nullptr;
}

// Resets a row after its field changes: the new type's operators are loaded, starting at index 0,
// and the old editor is replaced by an empty one, so the earlier value is dropped.
void kvSmartSelectionDialog::updateRow(int)
{
    auto *field = qobject_cast<QComboBox *>(sender());
    QWidget *row = field ? field->parentWidget() : nullptr;
    QLayout *layout = row ? row->layout() : nullptr;
    if (!layout || layout->count() < 3)
        return;
    auto *op = qobject_cast<QComboBox *>(layout->itemAt(1)->widget());
    QWidget *container = layout->itemAt(2)->widget();
    if (!op || !container || field->currentIndex() < 0)
        return;
    const QString name = fieldNames.value(field->currentIndex());
    const QString column = fieldColumns.value(name);
    const int valueType = fieldValueTypes.value(name);

    op->clear();
    for (const QString &text : operatorTexts.value(valueType))
        op->addItem(trDialog(text.toLatin1().constData()));
    op->setCurrentIndex(0);

    QLayout *containerLayout = container->layout();
    // The old editor can be deleted at once because the signal came from the field combo, not from
    // the editor.
    while (QLayoutItem *old = containerLayout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    QWidget *editor = createValueEditor(QString(), column, valueType);
    static_cast<QHBoxLayout *>(containerLayout)->addWidget(editor, 0, Qt::AlignCenter);
}

void kvSmartSelectionDialog::doAddRow()
{
    QListWidgetItem *item = itemOfButton(sender());
    if (!item)
        return;
    // The new empty row goes just below the clicked one.
    addRuleRow(form->lw->row(item) + 1);
    // With two or more rows the first row's remove button is enabled again.
    if (form->lw->count() > 1) {
        if (QPushButton *remove = removeButtonOf(0))
            remove->setEnabled(true);
    }
    form->lw->update();
}

void kvSmartSelectionDialog::doRemoveRow()
{
    QListWidgetItem *item = itemOfButton(sender());
    // The last remaining row is never removed.
    if (!item || form->lw->count() <= 1)
        return;
    QWidget *row = form->lw->itemWidget(item);
    plainRules.remove(row);
    // The button that sent this is inside the row: let it finish its click first.
    form->lw->removeItemWidget(item);
    row->hide();
    row->deleteLater();
    // The item is taken by its current index, which may differ from the position its buttons were
    // named with.
    delete form->lw->takeItem(form->lw->row(item));
    --ruleRowCount;
    rowCountChanged();
    if (form->lw->count() == 1) {
        if (QPushButton *remove = removeButtonOf(0))
            remove->setEnabled(false);
    }
}

void kvSmartSelectionDialog::saveAllowed(const QString &text)
{
    // A name of blanks only would show as an empty entry in the folder list.
    form->pushButton_2->setEnabled(!text.trimmed().isEmpty());
}

// Walks the rows in list order. A regular row whose value reads as empty stops the whole save with
// no message and leaves the dialog open.
void kvSmartSelectionDialog::saveSmartCollection()
{
    // Anything confirmed by an earlier attempt is cleared, so it can't outlive a save that stops
    // early.
    m_confirmed = {};
    const QString name = form->selectionName->text();
    if (name.trimmed().isEmpty())
        return;
    // Checked against the caller's list exactly as typed, untrimmed and case-sensitive; the store
    // can still report a clash afterwards.
    if (folderNames.contains(name)) {
        tellNameTaken(name);
        return;
    }

    QList<kvSmartFilter> rules;
    for (int i = 0; i < form->lw->count(); ++i) {
        QWidget *row = form->lw->itemWidget(form->lw->item(i));
        if (!row)
            continue;
        if (plainRules.contains(row)) {
            rules.append(plainRules.value(row));
            continue;
        }
        QLayout *layout = row->layout();
        auto *field = qobject_cast<QComboBox *>(layout->itemAt(0)->widget());
        auto *op = qobject_cast<QComboBox *>(layout->itemAt(1)->widget());
        if (!field || !op)
            return;
        const QString fieldName = fieldNames.value(field->currentIndex());
        const QString column = fieldColumns.value(fieldName);
        const int valueType = fieldValueTypes.value(fieldName);
        const QString value = ruleValueText(layout->itemAt(2), column, valueType).toString();
        if (value.isEmpty())
            return;
        // The combo index becomes the stored code through the parallel lists filled in
        // initRuleTables.
        const int code = operatorCodes.value(valueType).value(op->currentIndex());
        rules.append(kvSmartFilter(column, code, valueType, value));
    }
    if (rules.isEmpty())
        return;

    // A single rule always stores match type 0; with several, the all/any combo's index is stored.
    const int matchType = rules.size() == 1 ? 0 : form->comboBox->currentIndex();
    // A new folder passes id 0, and the id it receives comes back in storedId.
    const int id = isEditing() ? collection.id() : 0;
    int storedId = 0;
    const kvFolderWrite written = store(kvCollectionInfo(id, name, rules, matchType), &storedId);
    if (written == kvFolderWrite::NameTaken) {
        tellNameTaken(name);
        return;
    }
    if (written == kvFolderWrite::Gone) {
        // Nothing left to write the rules to; the user is told, and this dialog closes.
        emit smartSelectionGone(collection.id());
        reject();
        return;
    }
    // Any other result keeps the dialog open with its rules, so the user can try again.
    if (written != kvFolderWrite::Stored)
        return;
    if (isEditing())
        emit updatedSmartSelection(storedId);
    else
        emit addedSmartSelection(storedId);
    accept();
}

void kvSmartSelectionDialog::tellNameTaken(const QString &name)
{
    kvprompt::tell(QMessageBox::Information, QString(),
                   tr("There already is a folder with the name: \"%1\".\nPlease use a name that "
                      "doesn't exist yet.")
                       .arg(name),
                   tr("Ok"));
}

kvFolderWrite kvSmartSelectionDialog::store(const kvCollectionInfo &folder, int *id)
{
    // What the user changed, and nothing else: another window may have changed the rest since
    // this dialog read the folder.
    const kvFolderParts changed{
        .name = folder.name() != collection.name(),
        .matchType = folder.matchType() != collection.matchType(),
        .rules = !sameRules(folder.rules(), collection.rules()),
    };
    // The dialog stays open with the rules while an import or another program holds the file.
    // What was confirmed then is kept for a stop that ends the dialog meanwhile: the box that
    // says so may be where it comes.
    m_confirmed = confirmedValuesOf(folder, changed);
    if (kvMileagelogView::refuseWhileAnImportWrites(this))
        return kvFolderWrite::Failed;
    QSqlError error;
    const kvFolderWrite written = writeSmartFolder(folder, isEditing(), changed, id, &error);
    // When the library is busy, tellIfLibraryBusy has handled it and m_confirmed stays set; this
    // is the only path that returns before clearing it.
    if (written == kvFolderWrite::Failed && tellIfLibraryBusy(this, error))
        return written;
    m_confirmed = {};
    // A plain failure is reported here; NameTaken and Gone are left for saveSmartCollection to
    // handle.
    if (written == kvFolderWrite::Failed) {
        kvprompt::tell(QMessageBox::Warning, QString(),
                       tr("The smart folder \"%1\" could not be saved.\nThe library may be "
                          "read-only or damaged; nothing was changed.")
                           .arg(folder.name()),
                       tr("Ok"), this);
    }
    return written;
}

kvConfirmedValues kvSmartSelectionDialog::confirmedValuesOf(const kvCollectionInfo &folder,
                                                            kvFolderParts changed) const
{
    kvConfirmedValues values;
    const bool editing = isEditing();
    QStringList parts;
    if (changed.name)
        parts << tr("the new name \"%1\"").arg(folder.name());
    if (changed.rules)
        parts << tr("the rules");
    if (changed.matchType)
        parts << tr("whether all or any rule must match");
    // An edit that changes nothing yields empty values: no store callback and no line.
    if (editing && parts.isEmpty())
        return values;
    // Captures copies and not this, so it can repeat the same write after the dialog is gone. The
    // id it gets is discarded.
    values.store = [folder, editing, changed](QSqlError *error) {
        int id = 0;
        return writeSmartFolder(folder, editing, changed, &id, error) == kvFolderWrite::Stored;
    };
    // An edit is described under the old name, e.g. a folder "Trips" renamed to "Work" reads:
    // Smart folder "Trips": the new name "Work".
    values.lines << (editing ? tr("Smart folder \"%1\": %2")
                                   .arg(collection.name(), parts.join(QStringLiteral(", ")))
                             : tr("Smart folder \"%1\": added").arg(folder.name()));
    return values;
}
