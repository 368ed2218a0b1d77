#pragma once
// The real main window as a test of a device's log import reaches it: the panel, its import
// button clicked as the user would, and whether the File commands are free again.
#include "devicepanels/device_base.h"
#include "shell/korvanedesktop.h"

#include <QPushButton>
#include <QTest>

namespace kvtest {

class ImportWindow : public KorvaneDesktop
{
public:
    static constexpr int Wait = 60000;

    explicit ImportWindow(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}

    Device_Base *panel() const { return currentDevicePanel; }
    bool waitForPanel() const
    {
        return QTest::qWaitFor([this] { return panel() && panel()->isInitialized(); }, Wait);
    }
    // The panel's import button, clicked once it can be; false when it can't be.
    bool clickImport() const
    {
        auto *button = panel() ? panel()->findChild<QPushButton *>("syncLog") : nullptr;
        if (!button || !QTest::qWaitFor([button] { return button->isEnabled(); }, Wait))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    bool fileActionsFree() const
    {
        return newLibraryAction->isEnabled() && openLibraryAction->isEnabled() &&
               closeLibraryAction->isEnabled();
    }
};

} // namespace kvtest
