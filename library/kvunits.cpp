/*
 * Caches the chosen distance unit in a process-wide atomic: miles() reads the setting on first
 * use, reload() rereads it and signals the shared instance on a change, and the one-argument
 * conversions use the cached unit.
 */
#include "library/kvunits.h"

#include <QSettings>

#include <atomic>

namespace {
std::atomic<int> cachedMiles{-1}; // -1: not read yet

bool readSetting()
{
    QSettings settings;
    return kvUnits::isMilesSetting(settings.value(QStringLiteral("defaultMetric")));
}
} // namespace

kvUnits *kvUnits::instance()
{
    // Kept for the whole process: listeners may outlive any one application object.
    static kvUnits *shared = new kvUnits;
    return shared;
}

bool kvUnits::isMilesSetting(const QVariant &value)
{
    return value.isValid() && value.toString() == QLatin1String("Miles");
}

bool kvUnits::miles()
{
    int state = cachedMiles.load();
    if (state < 0) {
        state = readSetting() ? 1 : 0;
        cachedMiles.store(state);
    }
    return state == 1;
}

void kvUnits::reload()
{
    const int before = cachedMiles.load();
    const int now = readSetting() ? 1 : 0;
    cachedMiles.store(now);
    // Writing the same unit again emits nothing; a reload() before any miles() call starts from -1
    // and so always emits.
    if (before != now)
        emit instance()->changed();
}

double kvUnits::toDisplay(double km)
{
    return toDisplay(km, miles());
}

double kvUnits::fromDisplay(double value)
{
    return fromDisplay(value, miles());
}
