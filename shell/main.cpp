#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Korvane");
    QApplication::setApplicationName("Korvane Desktop");

    QMainWindow window;
    window.setWindowTitle("Korvane Desktop");
    window.resize(1024, 680);
    window.show();
    return app.exec();
}
