#pragma once
// The rule editor of a smart folder: a name, one row per rule (field, operator, value) and
// whether a trip must match all rules or any. Ok stores the folder in the default connection's
// library and emits its id; nothing is written before Ok.
#include "library/kvcollectioninfo.h"
#include "library/kvcollections.h"
#include "library/kvsmartfilter.h"
#include "views/kvconfirmedvalues.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>

class QComboBox;
class QLayoutItem;
class QListWidgetItem;
class QPushButton;
class Ui_SmartSelectionDialog;

class kvSmartSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kvSmartSelectionDialog(QWidget *parent = nullptr);
    kvSmartSelectionDialog(const kvCollectionInfo &folder, QWidget *parent = nullptr);
    ~kvSmartSelectionDialog() override;

    // Names the folder must not take: every folder and smart folder but the one edited.
    void setFolderNames(const QStringList &names);

    // The editors of one rule row (Qt owns them; the caller parents them).
    QComboBox *createFieldCombo() const;
    QComboBox *createOperatorCombo(int valueType) const;
    QWidget *createValueEditor(const QVariant &value, const QString &column, int valueType) const;
    // The stored value text of the editor in a row's value container; empty when there is none.
    QVariant ruleValueText(QLayoutItem *valueItem, const QString &column, int valueType) const;

    kvCollectionInfo collection;

    // The folder of the last Ok that the library refused only because it was held; empty when
    // there is none (not confirmed, stored, or refused for another reason).
    kvConfirmedValues confirmedValues() const { return m_confirmed; }

signals:
    void updatedSmartSelection(int id);
    void addedSmartSelection(int id);
    // Ok found the edited smart folder no longer in the file (another window deleted it):
    // nothing was stored, and the dialog closes.
    void smartSelectionGone(int id);

public slots:
    void saveSmartCollection();
    void updateRow(int index);
    void doAddRow();
    void doRemoveRow();
    void saveAllowed(const QString &text);

private:
    void initRuleTables();
    void addRuleRow(int position);
    void addRuleRow(int position, const kvSmartFilter &rule);
    // A rule this editor can't show (unknown field or value type) is kept as it is stored.
    void addPlainRow(int position, const kvSmartFilter &rule);
    QWidget *newRowWidget();
    void addRowButtons(QWidget *row, int position);
    void insertRow(int position, QWidget *row);
    void rowCountChanged();
    QListWidgetItem *itemOfButton(QObject *button) const;
    QPushButton *removeButtonOf(int row) const;
    bool isEditing() const { return collection.kind() != kvCollectionInfo::None; }
    // Stores the folder, as checked against the file; a failure is told here.
    kvFolderWrite store(const kvCollectionInfo &folder, int *id);
    kvConfirmedValues confirmedValuesOf(const kvCollectionInfo &folder,
                                        kvFolderParts changed) const;
    void tellNameTaken(const QString &name);

    std::unique_ptr<Ui_SmartSelectionDialog> form;
    QStringList folderNames;
    int ruleRowCount = 0;
    QStringList fieldNames;
    QHash<QString, QString> fieldColumns;
    QHash<QString, int> fieldValueTypes;
    QMap<int, QStringList> operatorTexts;
    QMap<int, QList<int>> operatorCodes;
    QHash<const QWidget *, kvSmartFilter> plainRules;
    kvConfirmedValues m_confirmed;
};
