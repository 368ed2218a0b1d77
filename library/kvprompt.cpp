#include "library/kvprompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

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
    QMessageBox *box = buildBox(request);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, guard, onAnswer](int) {
        if (guard && onAnswer)
            onAnswer(clickedIndex(box));
    });
    box->open();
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
