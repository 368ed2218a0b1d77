#pragma once
// What a user sees of a device panel: label texts and which controls can be used.
#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace kvtest {

// The text of the label with that object name; a marker when there is none.
inline QString panelText(const QWidget *panel, const QString &name)
{
    const auto *label = panel->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

inline bool panelEnabled(const QWidget *panel, const QString &name)
{
    const auto *w = panel->findChild<QWidget *>(name);
    return w && w->isEnabled();
}

// The enabled ones of the panel's controls, in page order ("autoCheck" for the option box).
inline QStringList enabledPanelControls(const QWidget *panel)
{
    QStringList on;
    for (const char *name : {"syncLog", "emptyLM", "checkForUpdates", "updateTrapola"}) {
        if (panelEnabled(panel, QString::fromLatin1(name)))
            on << QString::fromLatin1(name);
    }
    const auto *box = panel->findChild<QCheckBox *>();
    if (box && box->isEnabled())
        on << QStringLiteral("autoCheck");
    return on;
}

} // namespace kvtest
