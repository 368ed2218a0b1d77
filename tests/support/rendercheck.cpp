/*
 * Checks a window the way its user sees it. paintAsShown renders the whole window into a pixmap
 * and saves it when KV_RENDER_DIR is set. checkRendering paints first, then walks every descendant
 * widget and fails the running test at the first one that sticks out of its direct parent or whose
 * text is wider than its room. shownText reads a widget's text through the accessibility layer.
 */
#include "support/rendercheck.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace kvtest {

namespace {

QString describe(const QWidget *w)
{
    // Produces "name (ClassName)", for example "okButton (QPushButton)".
    return QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
}

bool textFits(const QWidget *w, QString *why)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        // Wrapping, empty and rich-text labels pass unchecked, because their single-line
        // plain-text width says nothing about how they show.
        if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            return true;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (needed > label->contentsRect().width()) {
            *why = QStringLiteral("text needs %1 px, has %2")
                       .arg(needed)
                       .arg(label->contentsRect().width());
            return false;
        }
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        const QSize hint = button->sizeHint();
        // The size hint covers text, icon and margins, so a button narrower than its hint counts
        // as cutting off its text.
        if (!button->text().isEmpty() && hint.width() > button->width()) {
            *why =
                QStringLiteral("text needs %1 px, has %2").arg(hint.width()).arg(button->width());
            return false;
        }
    }
    return true;
}

} // namespace

void paintAsShown(QWidget *window, const QString &name)
{
    const QPixmap picture = window->grab();
    const QString dir = qEnvironmentVariable("KV_RENDER_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

void checkRendering(QWidget *window, const QString &name)
{
    paintAsShown(window, name);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // findChildren is recursive, so each grandchild is measured against its own parent, not
        // the window. QFAIL returns from this function, so only the first fault is reported.
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        QWidget *parent = w->parentWidget();
        // Widgets inside scroll areas and item views are clipped by design.
        if (parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
            continue;
        // geometry() is in the parent's coordinates, which is why it is compared with the parent's
        // own rect().
        if (parent && !parent->rect().contains(w->geometry())) {
            QFAIL(qPrintable(QStringLiteral("%1 in %2: %3 outside %4")
                                 .arg(describe(w), name)
                                 .arg(QStringLiteral("%1,%2 %3x%4")
                                          .arg(w->x())
                                          .arg(w->y())
                                          .arg(w->width())
                                          .arg(w->height()))
                                 .arg(describe(parent))));
        }
        QString why;
        if (!textFits(w, &why))
            QFAIL(qPrintable(QStringLiteral("%1 in %2: %3").arg(describe(w), name, why)));
    }
}

QString shownText(QWidget *widget)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(widget);
    // Empty when Qt has no accessible interface for the widget.
    return shown ? shown->text(QAccessible::Name) : QString();
}

} // namespace kvtest
