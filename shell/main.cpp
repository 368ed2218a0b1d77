#include "shell/korvanedesktopstyle.h"
#include "shell/kvapplication.h"
#include "shell/kvstartuptrace.h"

#include <QTranslator>

int main(int argc, char *argv[])
{
    kvStartupTrace::mark("main");
    kvSetApplicationIdentity();
    kvApplication app(argc, argv);
    // Installed only now, after the window is shown; Qt re-polishes the existing widgets.
    QApplication::setStyle(new KorvaneDesktopStyle);
    const QString locale = kvEnsureDefaultLocale();
    QTranslator translator;
    if (kvLoadInterfaceTranslator(&translator, locale))
        app.installTranslator(&translator);
    return app.exec();
}
