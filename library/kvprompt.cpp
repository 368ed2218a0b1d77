#include "library/kvprompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kvprompt {

namespace {
kvPromptAnswerer &answerer()
{
    static kvPromptAnswerer a;
    return a;
}
kvFileDialogAnswerer &fileAnswerer()
{
    static kvFileDialogAnswerer a;
    return a;
}
kvProgressObserver &progressObserver()
{
    static kvProgressObserver o;
    return o;
}
kvDialogRunner &dialogRunner()
{
    static kvDialogRunner r;
    return r;
}
const char ButtonIndexProperty[] = "kvPromptIndex";
} // namespace

QMessageBox *buildBox(const kvPromptRequest &request)
{
    auto *box = new QMessageBox(request.parent);
    box->setIcon(request.icon);
    box->setWindowTitle(request.title.isEmpty() ? QCoreApplication::applicationName()
                                                : request.title);
    box->setText(request.text);
    if (!request.informativeText.isEmpty())
        box->setInformativeText(request.informativeText);
    box->setTextFormat(request.textFormat);
    // The box keeps its own format for the informative text.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(request.textFormat);
    for (int i = 0; i < request.buttons.size(); ++i) {
        QPushButton *b = box->addButton(request.buttons.at(i).text, request.buttons.at(i).role);
        b->setProperty(ButtonIndexProperty, i);
        if (i == request.defaultButton)
            box->setDefaultButton(b);
        if (i == request.escapeButton)
            box->setEscapeButton(b);
    }
    return box;
}

int clickedIndex(const QMessageBox *box)
{
    const QAbstractButton *b = box ? box->clickedButton() : nullptr;
    if (!b)
        return -1;
    bool ok = false;
    const int index = b->property(ButtonIndexProperty).toInt(&ok);
    return ok ? index : -1;
}

int ask(const kvPromptRequest &request)
{
    if (answerer())
        return answerer()(request);
    QPointer<QMessageBox> box = buildBox(request);
    // The box's loop runs every queued event: its parent may be deleted meanwhile, and the box
    // with it. The click is taken as it happens, so it survives the box.
    int index = -1;
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [&index, box](QAbstractButton *) { index = clickedIndex(box); });
    box->exec();
    if (box) {
        index = clickedIndex(box);
        delete box;
    }
    return index;
}

QWidget *lastingParent(QWidget *widget)
{
    QWidget *top = widget ? widget->parentWidget() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget();
    return top;
}

void tell(QMessageBox::Icon icon, const QString &title, const QString &text,
          const QString &buttonText, QWidget *parent)
{
    kvPromptRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = {{buttonText, QMessageBox::RejectRole}};
    r.defaultButton = 0;
    r.parent = parent;
    ask(r);
}

namespace {

// The application's main window when it is on the screen (the active one of several), else the
// active window; never except.
QWidget *mainWindow(const QWidget *except)
{
    QWidget *found = nullptr;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == except || !w->isVisible() || !qobject_cast<QMainWindow *>(w))
            continue;
        if (!found || w->isActiveWindow())
            found = w;
    }
    if (found)
        return found;
    QWidget *active = QApplication::activeWindow();
    return active != except ? active : nullptr;
}

// The window a box without a loop of its own stays above: the first visible window at or above
// owner (a hidden dialog's box goes above the window the dialog belongs to), else the main
// window. A modal dialog that would block it takes its place, so the box can be answered.
QWidget *anchorFor(QWidget *owner, const QWidget *box)
{
    QWidget *anchor = nullptr;
    for (QWidget *w = owner ? owner->window() : nullptr; w && !anchor;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w != box && w->isVisible())
            anchor = w;
    }
    if (!anchor)
        anchor = mainWindow(box);
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != box && modal != anchor) {
        const QWindow *modalWindow = modal->windowHandle();
        const QWindow *anchorWindow = anchor ? anchor->windowHandle() : nullptr;
        if (!modalWindow || !anchorWindow ||
            !modalWindow->isAncestorOf(anchorWindow, QWindow::IncludeTransients))
            anchor = modal;
    }
    return anchor;
}

// Keeps a box above a window on the screen: the window manager knows it as the transient of its
// anchor, and when the anchor is hidden (a dialog closed while its box is open) the box moves to
// the next visible window.
class BoxPlacement : public QObject
{
public:
    BoxPlacement(QMessageBox *box, QWidget *owner)
        : QObject(box)
        , m_box(box)
        , m_owner(owner)
    {
        box->winId(); // the window handle that carries the transient parent
        follow(anchorFor(owner, box));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A minimised window stays visible; only a window that went away is left. Once control
        // is back: a window that is being deleted may take the box with it.
        if (watched == m_anchor && event->type() == QEvent::Hide && !m_anchor->isVisible())
            QTimer::singleShot(0, this, [this] { moveOn(); });
        return false;
    }

private:
    void moveOn()
    {
        if (!m_box->isVisible() || (m_anchor && m_anchor->isVisible()))
            return;
        follow(anchorFor(m_owner, m_box));
        // The window manager reads the transient parent when the box is mapped.
        m_box->hide();
        m_box->show();
    }

    void follow(QWidget *anchor)
    {
        if (m_anchor)
            m_anchor->removeEventFilter(this);
        m_anchor = anchor;
        if (anchor)
            anchor->installEventFilter(this);
        m_box->windowHandle()->setTransientParent(anchor ? anchor->windowHandle() : nullptr);
    }

    QMessageBox *m_box;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_anchor;
};

const char ModelessProperty[] = "kvModelessBox";

// Boxes open beside each other never hide one another whole (two come together when a key is
// plugged in): a new box that would cover an open one goes below it, else above it, else a step
// aside.
void keepClearOfOpenBoxes(QMessageBox *box)
{
    constexpr int Gap = 8;
    constexpr int Step = 40;
    const QRect screen = box->screen()->availableGeometry();
    QRect frame = box->frameGeometry();
    for (int tries = 0; tries < 8; ++tries) {
        QRect covered;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w != box && w->isVisible() && w->property(ModelessProperty).toBool() &&
                w->frameGeometry().intersects(frame))
                covered = w->frameGeometry();
        }
        if (covered.isNull())
            break;
        if (covered.bottom() + Gap + frame.height() <= screen.bottom())
            frame.moveTop(covered.bottom() + Gap);
        else if (covered.top() - Gap - frame.height() >= screen.top())
            frame.moveBottom(covered.top() - Gap);
        else
            frame.moveTopLeft(covered.topLeft() + QPoint(Step, Step));
    }
    if (frame.topLeft() != box->frameGeometry().topLeft())
        box->move(frame.topLeft());
}

} // namespace

void askModeless(const kvPromptRequest &request, QObject *context,
                 std::function<void(int)> onAnswer)
{
    QPointer<QObject> guard(context);
    if (answerer()) {
        const int index = answerer()(request);
        QTimer::singleShot(0, context, [guard, onAnswer, index] {
            if (guard && onAnswer)
                onAnswer(index);
        });
        return;
    }
    // No parent widget: the box is a window of its own that blocks nothing. It belongs to the
    // context and is placed above a visible window.
    QWidget *owner = request.parent ? request.parent : qobject_cast<QWidget *>(context);
    kvPromptRequest unparented = request;
    unparented.parent = nullptr;
    QMessageBox *box = buildBox(unparented);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setProperty(ModelessProperty, true);
    new BoxPlacement(box, owner);
    const QMetaObject::Connection answer =
        QObject::connect(box, &QMessageBox::finished, box, [box, guard, onAnswer](int) {
            if (guard && onAnswer)
                onAnswer(clickedIndex(box));
        });
    // A box whose context is gone goes too, unanswered.
    if (context) {
        QObject::connect(context, &QObject::destroyed, box, [box, answer] {
            QObject::disconnect(answer);
            box->hide();
            box->deleteLater();
        });
    }
    box->show();
    keepClearOfOpenBoxes(box);
}

QString chooseFile(const kvFileDialogRequest &request)
{
    if (fileAnswerer())
        return fileAnswerer()(request);
    switch (request.kind) {
    case kvFileDialogRequest::OpenFile:
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.directory,
                                            request.filter);
    case kvFileDialogRequest::SaveFile:
        return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory,
                                            request.filter);
    case kvFileDialogRequest::ExistingDirectory:
        return QFileDialog::getExistingDirectory(request.parent, request.caption,
                                                 request.directory);
    }
    return {};
}

void setAnswerer(kvPromptAnswerer a)
{
    answerer() = std::move(a);
}

void setFileDialogAnswerer(kvFileDialogAnswerer a)
{
    fileAnswerer() = std::move(a);
}

void setProgressObserver(kvProgressObserver o)
{
    progressObserver() = std::move(o);
}

void setDialogRunner(kvDialogRunner r)
{
    dialogRunner() = std::move(r);
}

int runDialog(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

Progress::Progress(const QString &label)
    : m_label(label)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_dialog = new QProgressDialog;
        m_dialog->setLabelText(label);
        m_dialog->setCancelButton(nullptr);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
}

Progress::~Progress()
{
    delete m_dialog;
}

void Progress::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    if (m_dialog)
        m_dialog->setRange(minimum, maximum);
}

void Progress::show()
{
    if (m_dialog)
        m_dialog->show();
}

void Progress::setValue(int value)
{
    m_value = value;
    if (m_dialog)
        m_dialog->setValue(value);
    report();
}

void Progress::close()
{
    if (m_dialog)
        m_dialog->close();
}

void Progress::report()
{
    if (progressObserver())
        progressObserver()(m_label, m_min, m_max, m_value);
}

} // namespace kvprompt
