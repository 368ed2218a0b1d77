#pragma once
// Boxes that stay open beside the window, and the user's input delivered as the window system
// delivers it: through the window under the pointer, so a window that a modal box or dialog
// blocks takes none of it (a widget's own event would reach it all the same).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

namespace kvtest {

// The message box on the screen whose text holds part, modal or not; null when none is.
inline QMessageBox *shownBox(const QString &part)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->text().contains(part))
            return box;
    }
    return nullptr;
}

// A left click at pos of widget (its centre by default), sent to the window it lies in.
inline void clickThroughWindow(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    QWidget *top = widget->window();
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, pos));
}

// The box's button of that text clicked through its window.
inline bool clickBoxButton(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text) {
            clickThroughWindow(button);
            return true;
        }
    }
    return false;
}

// The shown box whose text holds part answered with the button of that text; false while no such
// box is shown.
inline bool answerBox(const QString &part, const QString &button)
{
    QMessageBox *box = shownBox(part);
    return box && clickBoxButton(box, button);
}

// The menu of the menu bar opened and its entry chosen with the mouse; false when the menu did
// not open or has no enabled entry of that text.
inline bool chooseMenuEntry(QMainWindow &window, const QString &menuTitle, const QString &entryText)
{
    QMenuBar *bar = window.menuBar();
    QMenu *menu = nullptr;
    const QList<QAction *> titles = bar->actions();
    for (QAction *title : titles) {
        if (title->text() == menuTitle)
            menu = title->menu();
    }
    if (!menu)
        return false;
    clickThroughWindow(bar, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        return false;
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries) {
        if (entry->text() == entryText && entry->isEnabled()) {
            clickThroughWindow(menu, menu->actionGeometry(entry).center());
            return true;
        }
    }
    menu->close();
    return false;
}

} // namespace kvtest
