#pragma once
// Every message box of a window test answered and its text recorded: by the prompt helper's
// answerer (with the answers queued, else the first button), or, with real boxes, by clicking a
// button of the real box while its own event loop runs (or while it waits beside the window),
// as the user would: "Quit anyhow" when it has one, else its first. File dialogs answer with the
// files queued (else cancelled).
#include "library/kvprompt.h"
#include "support/shownboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

namespace kvtest {

struct BoxAnswers
{
    QStringList texts;
    QList<int> answers;
    QStringList files;
    QTimer clicker;
    // Runs once, while the first real box is open, before it is clicked.
    std::function<void()> whileOpen;

    explicit BoxAnswers(bool realBoxes)
    {
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        if (!realBoxes) {
            kvprompt::setAnswerer([this](const kvPromptRequest &request) {
                texts << request.text;
                return answers.isEmpty() ? 0 : answers.takeFirst();
            });
            return;
        }
        kvprompt::setAnswerer({});
        QObject::connect(&clicker, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box that blocks no window is answered the same way.
            if (!box)
                box = shownBox(QString());
            if (!box)
                return;
            // Not again from the event loops whileOpen may run.
            clicker.stop();
            texts << box->text();
            if (whileOpen)
                std::exchange(whileOpen, {})();
            QAbstractButton *button = box->buttons().constFirst();
            for (QAbstractButton *candidate : box->buttons()) {
                if (candidate->text() == QLatin1String("Quit anyhow"))
                    button = candidate;
            }
            button->click();
            clicker.start();
        });
        clicker.start(20);
    }
    ~BoxAnswers()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
        kvprompt::setDialogRunner({});
    }
    BoxAnswers(const BoxAnswers &) = delete;
    BoxAnswers &operator=(const BoxAnswers &) = delete;
};

} // namespace kvtest
