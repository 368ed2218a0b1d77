#pragma once
// Test entry point shared by every test executable: a fixed time zone and locale,
// QStandardPaths in test mode and a temporary HOME, so no test touches the user's files.
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace kvtest {

// A test that starts itself as a child process hands its HOME down: a child is often killed or
// leaves with _Exit, and a home of its own would be left behind in the temporary folder.
inline void prepareEnvironment(std::optional<QTemporaryDir> &home)
{
    qputenv("TZ", "Europe/Amsterdam");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString path = qEnvironmentVariable("KV_TEST_HOME");
    if (path.isEmpty()) {
        home.emplace();
        path = home->path();
        qputenv("KV_TEST_HOME", path.toLocal8Bit());
    }
    qputenv("HOME", path.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (path + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (path + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (path + "/.cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", path.toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}

// The identity (which places the settings), language and resolution every test expects.
inline void prepareApplication(QApplication &app)
{
    app.setOrganizationName("Korvane");
    app.setApplicationName("Korvane Desktop");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app.setAttribute(Qt::AA_Use96Dpi, true);
}

} // namespace kvtest

#define KV_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        std::optional<QTemporaryDir> home;                                                         \
        kvtest::prepareEnvironment(home);                                                          \
        QApplication app(argc, argv);                                                              \
        kvtest::prepareApplication(app);                                                           \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
