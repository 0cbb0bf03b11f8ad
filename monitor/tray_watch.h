#pragma once

#include <QObject>
#include <memory>

namespace telmaris::monitor {

/// Whether the desktop has a tray now, followed as trays come and go: at login Monitor often
/// starts before the panel that holds the tray.
class tray_watch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool present() const { return present_; }

Q_SIGNALS:
    void presence_changed(bool present);

protected:
    void set_present(bool present);

private:
    bool present_ = false;
};

/// The system's own watch, its first answer already in present().
std::unique_ptr<tray_watch> make_tray_watch(QObject* parent = nullptr);

} // namespace telmaris::monitor
