#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace telmaris::test {

/// The control of `window` named `name`, of type `Control`; a test that names a control the
/// window lacks fails loudly rather than crashing on a null.
template <typename Control> Control* control(const QObject& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no control ") + name);
    }
    return found;
}

/// Clicks the button `name` of `window` as a user would.
inline void click(const QObject& window, const char* name) {
    control<QAbstractButton>(window, name)->click();
}

} // namespace telmaris::test
