// The peer: the least a Qt program does to show a window of Config's size, ending the same way.
// With --with-label the window shows one line of text, so the peer pays the font set-up too.
#include "bench/config/window_shown_clock.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    window_shown_clock shown(application);
    QWidget window;
    window.setFixedSize(607, 492);
    if (argc > 1 && std::strcmp(argv[1], "--with-label") == 0) {
        auto* label = new QLabel(QStringLiteral("Задание"), &window);
        label->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}
