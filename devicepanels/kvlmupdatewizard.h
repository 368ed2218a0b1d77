#pragma once
// Loads new firmware into the Lumet: an introduction with the rules to follow, then the
// update page, which runs the transfer and reports the result. Run modally; the firmware text
// is checked by the unit's worker when the user starts the update.
#include <QByteArray>
#include <QWizard>

class Device_Api;
class kvLmUpdateWizardPage1;

class kvLmUpdateWizard : public QWizard
{
    Q_OBJECT
public:
    kvLmUpdateWizard(Device_Api *api, const QByteArray &firmware, QWidget *parent = nullptr);

    kvLmUpdateWizardPage1 *updatePage() const { return m_updatePage; }
    // True once the unit confirmed the new firmware; after exec() returns without it, the
    // caller ends its operation itself (no done() follows).
    bool updateCompleted() const;

    // Refused while the update runs: the transfer must not be cut off, and its end is reported
    // on the update page (Esc and the window's close button end here too).
    void done(int result) override;

private:
    kvLmUpdateWizardPage1 *m_updatePage = nullptr;
};
