#pragma once
// The "Update Settings" wizard: three yes/no questions about what the law of the user's
// country allows (radar alerting, laser alerting, the BeamGuard laser jammer). The answers
// choose the regional variant of device updates. Each question starts with the stored answer
// ("No" when none is stored); the caller stores the answers with saveRegionAnswers() only
// after the wizard was finished, so Cancel changes nothing.
#include <QWizard>
#include <QWizardPage>

class QRadioButton;

// A page with one question and its two exclusive answers.
class kvRegionQuestionPage : public QWizardPage
{
    Q_OBJECT
public:
    kvRegionQuestionPage(const QString &question, QWidget *parent);

    QRadioButton *yesButton() const { return m_yes; }
    QRadioButton *noButton() const { return m_no; }
    bool answer() const;
    void setAnswer(bool yes);

private:
    QRadioButton *m_yes = nullptr;
    QRadioButton *m_no = nullptr;
};

class kvRegionWizardPage1 : public kvRegionQuestionPage
{
    Q_OBJECT
public:
    explicit kvRegionWizardPage1(QWidget *parent = nullptr);
};

class kvRegionWizardPage2 : public kvRegionQuestionPage
{
    Q_OBJECT
public:
    explicit kvRegionWizardPage2(QWidget *parent = nullptr);
};

class kvRegionWizardPage3 : public kvRegionQuestionPage
{
    Q_OBJECT
public:
    explicit kvRegionWizardPage3(QWidget *parent = nullptr);
};

class kvRegionWizard : public QWizard
{
    Q_OBJECT
public:
    // Settings keys of the three answers: radar, laser, laser jamming allowed.
    static inline const QString KeyRadar = QStringLiteral("korvanedesktop_regionq1");
    static inline const QString KeyLaser = QStringLiteral("korvanedesktop_regionq2");
    static inline const QString KeyJammer = QStringLiteral("korvanedesktop_regionq3");

    explicit kvRegionWizard(QWidget *parent = nullptr);

    kvRegionWizardPage1 *radarPage() const { return m_page1; }
    kvRegionWizardPage2 *laserPage() const { return m_page2; }
    kvRegionWizardPage3 *jammerPage() const { return m_page3; }

    // Writes the three answers (q1, q2, q3), then emits regionInfoUpdated().
    void saveRegionAnswers();

Q_SIGNALS:
    void regionInfoUpdated();

private:
    kvRegionWizardPage1 *m_page1 = nullptr;
    kvRegionWizardPage2 *m_page2 = nullptr;
    kvRegionWizardPage3 *m_page3 = nullptr;
};
