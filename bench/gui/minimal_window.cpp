// The least a Qt Widgets program does to show a window that takes keys: the
// baseline the start-up of tpvconfig is measured against.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    return app.exec();
}
