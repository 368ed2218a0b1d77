#pragma once
// What window tests with the real boxes and dialogs share: a step run from whatever event loop
// runs (the modal ones included), the box open now and a click on one of its buttons, and file
// dialogs answered with queued paths while the boxes stay real.
#include "library/kvprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace kvtest {

// step() is called every 20 ms while the driver lives.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void()> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(step));
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

inline QMessageBox *openBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// Clicks the box's button of that text, or its first one when text is empty.
inline void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (text.isEmpty() || button->text() == text) {
            button->click();
            return;
        }
    }
}

// The file dialog gets the queued files, an empty path when none is left; each one asked is
// counted.
struct QueuedFiles
{
    QStringList queued;
    int asked = 0;
    QueuedFiles()
    {
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            ++asked;
            return queued.isEmpty() ? QString() : queued.takeFirst();
        });
    }
    ~QueuedFiles() { kvprompt::setFileDialogAnswerer({}); }
    QueuedFiles(const QueuedFiles &) = delete;
    QueuedFiles &operator=(const QueuedFiles &) = delete;
};

} // namespace kvtest
