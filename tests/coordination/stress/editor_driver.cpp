#include "tests/coordination/stress/editor_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <utility>

namespace telmaris::test::stress {
namespace {

constexpr int daily = 1;

} // namespace

editor_driver::editor_driver(std::filesystem::path program_folder)
    : folder_(std::move(program_folder)), starter_(folder_) {}

editor_driver::~editor_driver() = default;

void editor_driver::open_fresh_window() {
    window_.reset();
    window_ = std::make_unique<config::Form1>(config::form1_services{
        folder_, clock_, dialogs_, starter_, platform::platform_profile::posix,
        folder_ / "autostart", folder_ / "applications"});
    window_->start_up();
}

template <typename Control> Control* editor_driver::control(const char* name) const {
    return test::control<Control>(*window_, name);
}

void editor_driver::select(int index) {
    // Items count from 1 and list rows from 0, so item 3 is row 2.
    control<QListWidget>("spisok")->setCurrentRow(index - 1);
}

int editor_driver::item_count() const {
    return window_->table().kolvo;
}

void editor_driver::add_folder(const std::string& source, const std::string& destination,
                               const std::string& run_date, const std::string& run_time, int keep) {
    // Set before the click, whose handler runs before click() returns. No select() follows: the
    // fields below rely on the new item being the current one.
    dialogs_.folders = {QString::fromStdString(source)};
    control<QPushButton>("add_folder")->click();
    control<QRadioButton>("modeOption2")->setChecked(true);
    control<QLineEdit>("path1")->setText(QString::fromStdString(destination));
    control<QCheckBox>("dateCheck1")->setChecked(true);
    control<QCheckBox>("allcopysCheck1")->setChecked(false);
    control<QComboBox>("chastotaCombo2")->setCurrentIndex(daily);
    control<QLineEdit>("date1")->setText(QString::fromStdString(run_date));
    control<QLineEdit>("time1")->setText(QString::fromStdString(run_time));
    control<QSpinBox>("UpDown1")->setValue(keep);
}

void editor_driver::delete_item(int index) {
    select(index);
    // The window asks first; the fake dialogs answer yes.
    control<QPushButton>("del")->click();
}

void editor_driver::set_keep(int index, int keep) {
    select(index);
    control<QSpinBox>("UpDown1")->setValue(keep);
}

void editor_driver::set_run_date(int index, const std::string& run_date) {
    select(index);
    control<QLineEdit>("date1")->setText(QString::fromStdString(run_date));
}

void editor_driver::save() {
    control<QPushButton>("save_task")->click();
}

QStringList editor_driver::take_messages() {
    return std::exchange(dialogs_.messages, {});
}

} // namespace telmaris::test::stress
