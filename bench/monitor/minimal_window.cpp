// The peer of the resident Monitor: a Qt window of the same size that does nothing.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(368, 139);
    window.show();
    return QApplication::exec();
}
