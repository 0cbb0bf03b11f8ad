// The peers of the resident Monitor: a Qt window of the same size that does nothing, and with
// "--controls" the same window holding a label and a button like Monitor's, to tell what the
// two controls cost from what the runner itself costs.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(368, 139);
    if (argc > 1 && std::strcmp(argv[1], "--controls") == 0) {
        auto* label = new QLabel(QStringLiteral("Программа находится в режиме ожидания"), &window);
        label->setGeometry(48, 16, 305, 25);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSizeF(9.75);
        label->setFont(font);
        auto* button = new QPushButton(QStringLiteral("Перечитать задание"), &window);
        button->setGeometry(80, 96, 209, 25);
    }
    window.show();
    return QApplication::exec();
}
