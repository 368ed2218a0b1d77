#pragma once
// Chooses the distance unit as the Preferences do: "defaultMetric" set to "Miles" or removed,
// then the shared unit read again.
#include "library/kvunits.h"

#include <QSettings>

namespace kvtest {

inline void setMilesSetting(bool miles)
{
    QSettings settings;
    if (miles)
        settings.setValue(QStringLiteral("defaultMetric"), QStringLiteral("Miles"));
    else
        settings.remove(QStringLiteral("defaultMetric"));
    settings.sync();
    kvUnits::reload();
}

} // namespace kvtest
