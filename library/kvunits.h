#pragma once
// The distance unit the user chose: kilometres, or international miles when the setting
// "defaultMetric" is exactly "Miles". Views, footer, dialogs and reports all convert through
// here. The setting is read once and cached (a QSettings per table cell is far too slow); every
// writer of the setting (the Preferences) calls reload(), and everyone listening to changed()
// repaints.
#include <QObject>
#include <QString>

class kvUnits : public QObject
{
    Q_OBJECT
public:
    static constexpr double kmPerMile = 1.609344;

    // The shared instance (created on first use, in the thread that first asks: the GUI thread).
    static kvUnits *instance();

    // Whether miles are in force. Safe from any thread.
    static bool miles();
    // Reads "defaultMetric" again; emits changed() when the unit changed.
    static void reload();

    // Stored kilometres (or km/h) to the unit shown, and back.
    static double toDisplay(double km);
    static double fromDisplay(double value);
    static double toDisplay(double km, bool miles) { return miles ? km / kmPerMile : km; }
    static double fromDisplay(double value, bool miles)
    {
        return miles ? value * kmPerMile : value;
    }

    // Whether a stored "defaultMetric" value means miles.
    static bool isMilesSetting(const QVariant &value);

signals:
    void changed();

private:
    kvUnits() = default;
};
