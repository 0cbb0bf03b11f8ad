#pragma once

class QWidget;

namespace telmaris::monitor {

/// Tells the user that there is no task. A seam, so that tests answer it without a dialog.
class no_tasks_notice {
public:
    virtual ~no_tasks_notice() = default;
    /// Returns once the user has answered.
    virtual void show(QWidget* parent) = 0;
};

/// The message box "нет заданий", titled "Monitor", with an OK button; nothing in a run made
/// without widgets.
class message_box_notice final : public no_tasks_notice {
public:
    void show(QWidget* parent) override;
};

} // namespace telmaris::monitor
