#pragma once
// The one place that shows message boxes, file dialogs and progress dialogs. A box is described
// by a kvPromptRequest; the answer is the index of the clicked button in the order the buttons
// were added (-1 when the box was closed without one). Tests install an answerer instead of
// hunting for modal widgets.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;
class QProgressDialog;

struct kvPromptButton
{
    QString text;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
};

struct kvPromptRequest
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title; // empty: the application name
    QString text;
    QString informativeText;
    QList<kvPromptButton> buttons;
    int defaultButton = -1; // index into buttons, -1 for none
    int escapeButton = -1;  // index into buttons, -1 for Qt's choice
    QWidget *parent = nullptr;
    // The texts may name a file, a folder or a library's contents: shown as the characters
    // they are. A box whose own text is markup asks for rich text.
    Qt::TextFormat textFormat = Qt::PlainText;
};

struct kvFileDialogRequest
{
    enum Kind { OpenFile, SaveFile, ExistingDirectory };
    Kind kind = OpenFile;
    QString caption;
    QString directory;
    QString filter;
    QWidget *parent = nullptr;
};

using kvPromptAnswerer = std::function<int(const kvPromptRequest &)>;
using kvFileDialogAnswerer = std::function<QString(const kvFileDialogRequest &)>;
// Runs a dialog in place of exec() (tests): fills its widgets, calls accept() or reject() and
// returns the result exec() would have given.
using kvDialogRunner = std::function<int(QDialog *)>;
// Sees every label, range and value a progress dialog is given (tests).
using kvProgressObserver =
    std::function<void(const QString &label, int minimum, int maximum, int value)>;

namespace kvprompt {

// Builds the box of a request (no parent beyond the request's, not shown).
QMessageBox *buildBox(const kvPromptRequest &request);
// Index of the clicked button of a box built by buildBox, in the order added; -1 for none.
int clickedIndex(const QMessageBox *box);

// Shows the box modally (or asks the installed answerer) and returns the clicked index. The
// request's parent may be deleted while the box is open (the box goes with it, -1 unless a
// button was clicked first); a caller that may be gone too checks that before going on.
int ask(const kvPromptRequest &request);
// The outermost widget above widget, or null when widget has none: a box parented to it
// outlives a panel or dialog that a device event may delete while the box is open.
QWidget *lastingParent(QWidget *widget);
// A box with one button; returns when it was closed.
void tell(QMessageBox::Icon icon, const QString &title, const QString &text,
          const QString &buttonText, QWidget *parent = nullptr);

// Shows the box without blocking any window; onAnswer gets the clicked index once the box is
// finished (with an answerer installed, once control returns to the event loop). The box is a
// window of its own that the window manager keeps above a visible window: the first one at or
// above the request's parent (else context, when that is a widget), else the main window; a
// modal dialog that would block it instead. The box deletes itself once finished and goes,
// unanswered, when context is gone; nothing is called then.
void askModeless(const kvPromptRequest &request, QObject *context,
                 std::function<void(int)> onAnswer);

// A file or folder dialog; the chosen path, empty when cancelled.
QString chooseFile(const kvFileDialogRequest &request);

// Runs one of the application's own dialogs (vehicle data, rule editor, Preferences, update
// dialogs, wizards) modally: exec(), or the installed runner. Returns the dialog's result.
int runDialog(QDialog *dialog);

// Test seams; pass an empty function to restore the real dialogs.
void setAnswerer(kvPromptAnswerer answerer);
void setFileDialogAnswerer(kvFileDialogAnswerer answerer);
void setProgressObserver(kvProgressObserver observer);
void setDialogRunner(kvDialogRunner runner);

// A progress dialog without cancel button; without a widget application it only reports to the
// observer, so non-GUI programs can run the same code.
class Progress
{
public:
    explicit Progress(const QString &label);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void setRange(int minimum, int maximum);
    void show();
    void setValue(int value);
    void close();

private:
    void report();
    QProgressDialog *m_dialog = nullptr;
    QString m_label;
    int m_min = 0;
    int m_max = 100;
    int m_value = -1;
};

} // namespace kvprompt
