/*
 * Builds the simulated outside world the window tests run in, finds a window's action by its text,
 * and resets the application's settings to those of a returning user whose update checks are all
 * off.
 */
#include "windowsetup.h"

#include "fakevolumesource.h"
#include "simbridgebackend.h"

#include <QAction>
#include <QSettings>

namespace kvtest {

KorvaneDesktopSetup simulatedWindowSetup()
{
    KorvaneDesktopSetup setup;
    setup.bridgeBackend = std::make_shared<SimBridgeBackend>();
    setup.volumeSource = new FakeVolumeSource;
    setup.mapShapePath.clear();
    setup.mapIsoCodesPath.clear();
    setup.postalFolder = QStringLiteral("/nonexistent");
    return setup;
}

QAction *windowAction(QWidget *window, const QString &text)
{
    // findChildren searches the whole object tree, so actions owned by menus and toolbars count
    // too; the first with exactly equal text is returned.
    const QList<QAction *> actions = window->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void settingsOfReturningUser()
{
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    for (const char *key : {"korvanedesktop_checkforupdates", "korvanedevice_checkforupdates",
                            "korvanetrelle_checkforupdates", "device3_checkforupdates"})
        settings.setValue(QLatin1String(key), false);
}

} // namespace kvtest
