/*
 * Builds a five-page wizard: an opening text page, three yes/no question pages and a closing text
 * page that names the menu path back to these settings. Each question page keeps its two radio
 * buttons under one parent, so they exclude each other. The constructor loads them from QSettings
 * under KeyRadar, KeyLaser and KeyJammer, and saveRegionAnswers() writes the current choices back
 * under the same keys before emitting regionInfoUpdated().
 */
#include "shell/kvregionwizard.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Makes a page holding only a word-wrapped label; it has no parent until addPage() hands it to the
// wizard, which then owns it.
QWizardPage *textPage(const QString &text)
{
    auto *page = new QWizardPage;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

} // namespace

kvRegionQuestionPage::kvRegionQuestionPage(const QString &question, QWidget *parent)
    : QWizardPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(question, this);
    label->setWordWrap(true);
    m_yes = new QRadioButton(QCoreApplication::translate("kvRegionWizard", "Yes"), this);
    m_no = new QRadioButton(QCoreApplication::translate("kvRegionWizard", "No"), this);
    // Starting on No means a page whose answer is never set reads as false; because both buttons
    // share a parent, Qt's auto-exclusivity keeps exactly one checked from here on.
    m_no->setChecked(true);
    layout->addWidget(label);
    layout->addWidget(m_yes);
    layout->addWidget(m_no);
}

// True only when Yes is checked; every other state of the pair reads as No.
bool kvRegionQuestionPage::answer() const
{
    return m_yes->isChecked();
}

// Checking one button unchecks the other through their exclusivity, so no explicit uncheck is
// needed.
void kvRegionQuestionPage::setAnswer(bool yes)
{
    (yes ? m_yes : m_no)->setChecked(true);
}

kvRegionWizardPage1::kvRegionWizardPage1(QWidget *parent)
    : kvRegionQuestionPage(tr("Are you allowed to use Radar Alerting functionality in your "
                              "country?"),
                           parent)
{}

kvRegionWizardPage2::kvRegionWizardPage2(QWidget *parent)
    : kvRegionQuestionPage(tr("Are you allowed to use Laser Alerting functionality in your "
                              "country? "),
                           parent)
{}

kvRegionWizardPage3::kvRegionWizardPage3(QWidget *parent)
    : kvRegionQuestionPage(tr("Are you allowed to use BeamGuard functionality in your "
                              "country?"),
                           parent)
{}

kvRegionWizard::kvRegionWizard(QWidget *parent)
    : QWizard(parent)
{
    setObjectName("regionWizard");
    QPalette pal = palette();
    // Only the window background colour is replaced; the rest of the palette stays inherited.
    pal.setColor(QPalette::Window, QColor(203, 212, 216));
    setPalette(pal);
    setButtonText(QWizard::BackButton, tr("Back"));
    setButtonText(QWizard::NextButton, tr("Next"));
    setButtonText(QWizard::FinishButton, tr("Finish"));
    setButtonText(QWizard::CancelButton, tr("Cancel"));
    setWindowTitle(tr("Update Settings"));

    // Created without a parent: addPage() below gives them to the wizard, while these members keep
    // pointers for setAnswer() now and answer() in saveRegionAnswers().
    m_page1 = new kvRegionWizardPage1;
    m_page2 = new kvRegionWizardPage2;
    m_page3 = new kvRegionWizardPage3;
    // A new run shows what the user answered last time, so finishing without a change keeps it.
    const QSettings settings;
    // A missing key reads as false, so a first run starts every question on No.
    m_page1->setAnswer(settings.value(KeyRadar, false).toBool());
    m_page2->setAnswer(settings.value(KeyLaser, false).toBool());
    m_page3->setAnswer(settings.value(KeyJammer, false).toBool());

    addPage(textPage(
        tr("Many countries in the world, but even within the European Union, have their own, "
           "unique rules and regulations when it comes to interacting with police speed traps. "
           "In this light some established liberties, such as the right to receive "
           "information, seem to have been discarded in some countries. Nevertheless, it is the "
           "responsibility of the user to make sure you know and abide by all applicable "
           "law.\n\nIn order to help you ensure that your Korvane keeps complying with your "
           "local rules and regulations, it is important to correctly answer the following "
           "questions. Future software updates will take into account the provided "
           "information, so no conflicting functionalities will be available on your "
           "Korvane.")));
    addPage(m_page1);
    addPage(m_page2);
    addPage(m_page3);
    // The way to the settings, named as the menu bar and the Preferences dialog show it.
    addPage(
        textPage(tr("Click 'Finish' to set your Update Settings.  If required you can reset "
                    "your Update Settings under '%1' → '%2' → '%3'.")
                     .arg(QCoreApplication::translate("KorvaneDesktop", "File"),
                          QCoreApplication::translate("KorvaneDesktop", "Preferences"),
                          QCoreApplication::translate("PreferencesDialog", "Update settings"))));
}

// Reads the buttons as they are now, whether or not the user ever reached the question pages;
// nothing is stored until the caller invokes this.
void kvRegionWizard::saveRegionAnswers()
{
    QSettings settings;
    settings.setValue(KeyRadar, m_page1->answer());
    settings.setValue(KeyLaser, m_page2->answer());
    settings.setValue(KeyJammer, m_page3->answer());
    // Emitted only after all three values are set, so a listener reading QSettings sees the
    // complete set of new answers.
    Q_EMIT regionInfoUpdated();
}
