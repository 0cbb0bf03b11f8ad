// The peer: the least a Qt program does to show a window, ending the same way. With
// --with-label the window shows one line of text, so the peer pays the font set-up too.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(607, 472);
    if (argc > 1 && std::strcmp(argv[1], "--with-label") == 0) {
        auto* label = new QLabel(QStringLiteral("Задание"), &window);
        label->move(8, 8);
    }
    window.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}
