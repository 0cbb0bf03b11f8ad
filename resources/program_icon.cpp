#include "resources/program_icon.h"

#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <QString>

namespace telmaris {
namespace {

const QString pictures_folder = QStringLiteral(":/telmaris");

// The pictures, decoded the first time one is drawn: a program that never shows a window, or
// shows it before it sets its icon, pays nothing for the decoding until then.
class program_icon_engine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return decoded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return decoded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return decoded().pixmap(size, scale, mode, state);
    }
    // Read from the pictures' names (telmaris-<side>.png), so that nothing is decoded for it.
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        QList<QSize> sizes;
        for (const QString& name : names()) {
            const int side = name.mid(9, name.size() - 13).toInt();
            sizes.push_back({side, side});
        }
        return sizes;
    }
    bool isNull() override { return names().isEmpty(); }
    QString key() const override { return QStringLiteral("telmaris-program"); }
    QIconEngine* clone() const override { return new program_icon_engine(*this); }

private:
    static QStringList names() {
        return QDir(pictures_folder).entryList({QStringLiteral("telmaris-*.png")});
    }

    const QIcon& decoded() {
        if (icon_.isNull()) {
            const QDir pictures(pictures_folder);
            for (const QString& name : names()) {
                icon_.addFile(pictures.filePath(name));
            }
        }
        return icon_;
    }

    QIcon icon_;
};

} // namespace

QIcon program_icon() {
    return QIcon(new program_icon_engine);
}

} // namespace telmaris
