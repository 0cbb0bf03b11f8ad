#pragma once

#include "config/dialogs.h"
#include "config/editor_rules.h"
#include "config/item_list.h"
#include "config/linked_folders.h"
#include "config/program_call.h"
#include "config/task_editor.h"
#include "config/thinned_folders.h"
#include "jobs/job_starter.h"
#include "resources/twips.h"
#include "taskstore/clock.h"
#include "taskstore/task_table.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

class QCalendarWidget;
class QCloseEvent;
class QCheckBox;
class QComboBox;
class QDate;
class QFileSystemWatcher;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QTimer;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace telmaris::config {

/// What the window works with, handed in so that tests can put their own in its place.
struct form1_services {
    std::filesystem::path program_folder; ///< where the task files are
    const taskstore::clock& clock;
    config::dialogs& dialogs;
    jobs::job_starter& starter;
    platform::platform_profile profile;
    /// Where the desktop looks for programs to start at login (platform::login_start_folder).
    std::filesystem::path login_start_folder;
    /// Where the programs' entries in the menu of programs are (platform::start_menu_folder).
    std::filesystem::path start_menu_folder;
};

/// The task editor's window over its task_editor: the item list, the item editor, the task's
/// mode and window setting, saving and running the selected item now. It turns events into
/// calls on the editor and shows the results. Each control's objectName is its name.
class Form1 final : public QWidget {
public:
    explicit Form1(form1_services services, QWidget* parent = nullptr);
    ~Form1() override;

    /// Loads the task files into the editor and the window; run once, before the window shows.
    void start_up();

    const taskstore::task_table& table() const { return model_.table(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls of one destination, which follow the same rules. Each is named by its field
    // and the destination's number (path1, UpDown2).
    struct destination {
        QLineEdit* path = nullptr;
        QPushButton* add = nullptr;
        QPushButton* remote = nullptr;
        QLabel* label = nullptr;
        QLineEdit* copys = nullptr;
        QSpinBox* UpDown = nullptr;
        QCheckBox* allcopysCheck = nullptr;
        QCheckBox* dateCheck = nullptr;
        QCheckBox* arcCheck = nullptr;
        QLineEdit* arc = nullptr;
        QCheckBox* linkCheck = nullptr; ///< the copies share what did not change
        QPushButton* thin = nullptr;    ///< "Прореживать…": its copies kept by age
    };

    void create_controls();
    void create_destination_panels();
    void fit_to_font();
    void connect_handlers();
    QCalendarWidget* month_view();
    // The controls only scheduled mode enables, in the order the mode rule sets them.
    std::array<QWidget*, 8> schedule_controls() const;

    void fill_editor_from_first_item();
    void show_selected_item();
    void select_entry(int row);
    editor_values editor() const;
    void on_editor_changed();
    void show_modified();
    /// The editor is usable only while there is an item to edit; the list's buttons always are.
    void show_editor_enabled();
    void show_schedule_validity();
    void point_at(const schedule_problem& problem);

    /// With two or more items the mode button not selected is disabled, its tooltip saying why.
    void lock_mode(bool locked);
    void on_add(std::int16_t kind);
    void on_del();
    // True when the task was saved whole.
    bool on_save_task();
    void on_Copy_now();
    /// The selected item's copies in a window of their own.
    void on_copies();
    /// "Отчёты…": where Monitor reports its runs, saved with the task.
    void on_reports();
    /// The selected item's last copies, under the window's controls.
    void show_copy_status();
    void watch_run_now();
    /// "Сейчас:" with today's date and the minute, as the clock says now.
    void show_now();
    /// Whether a Monitor runs on this folder, and the way to end one that has no window.
    void show_monitor();
    /// Follows the journal and settings.ini while the window is open: what another program
    /// writes there shows within a moment, and the user's edits stay.
    void watch_program_folder();
    void watch_journal();
    void keep_up();
    void on_count_typed(const destination& d);

    static destination_controls controls_of(const destination& d);
    static void show_controls(const destination& d, const destination_controls& controls);
    void on_keep_all(const destination& d);
    void on_date(const destination& d);
    void on_count(const destination& d);
    void on_arc(const destination& d);
    /// Each destination's link box: enabled only for dated folder copies, not packed, and ticked
    /// as its folder is linked.
    void show_link_boxes();
    void on_link(const destination& d);
    void show_thin_buttons();
    void on_thin(const destination& d);
    /// Whether anything is changed since the last load or save, options.ini's lines included.
    bool unsaved() const;
    void on_mode(bool scheduled);
    void on_Command1();
    void on_MonthView1_date(const QDate& day);
    void close_calendar();
    void on_add_path(QLineEdit* path);
    /// The start-at-login box shows whether this folder's Monitor starts at login, as the
    /// desktop's entry says; a click writes or removes that entry at once.
    /// Entries in the menu of programs that start an older program folder: offers to point them
    /// here, and to copy that folder's task into this one when it has none.
    void offer_start_menu();
    void show_login_start();
    void on_login_start(bool on);
    /// Asks rclone for its remotes in the background; the dialog to choose one opens on its answer.
    void on_remote_path(QLineEdit* path);
    void on_remotes_listed(QLineEdit* path, const std::string& rclone,
                           const program_answer& answer);

    form1_services services_;
    // rclone listing its remotes for "Удалённое хранилище…", while it runs.
    program_call* remotes_call_ = nullptr;
    task_editor model_;
    linked_folders links_;
    thinned_folders thinned_;
    std::string str_probe;
    // A failure of the selection rule, kept for the handler whose selection ran it.
    std::exception_ptr selection_failure_;
    // While the window itself fills the editor, its changes are no edits of the user's.
    bool showing_ = false;
    // How much more room than its twips this font needs.
    twips_scale scale_;
    // The window's own size in twips.
    static constexpr int window_width = 9105;
    static constexpr int window_height = 7980;

    QGroupBox* Frame3 = nullptr;
    QListWidget* spisok = nullptr;
    QPushButton* add_file = nullptr;
    QPushButton* add_folder = nullptr;
    QPushButton* del = nullptr;
    QGroupBox* Frame2 = nullptr;
    // Destination 1 above the line, destination 2 below it.
    std::array<destination, 2> destinations_{};
    QFrame* Line1 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QRadioButton* modeOption1 = nullptr;
    QRadioButton* modeOption2 = nullptr;
    QComboBox* chastotaCombo2 = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* date1 = nullptr;
    QLabel* Label17 = nullptr;
    QToolButton* Command1 = nullptr;
    QLineEdit* time1 = nullptr;
    QLabel* Label16 = nullptr;
    QCheckBox* show1 = nullptr;
    QCheckBox* catch_up = nullptr;
    QCheckBox* login_start = nullptr;
    QPushButton* Copy_now = nullptr;
    QPushButton* copies = nullptr;
    QPushButton* reports = nullptr;
    QLabel* copy_status = nullptr;
    QPushButton* stop_copy = nullptr;
    QLabel* monitor_state = nullptr;
    QPushButton* end_monitor = nullptr;
    std::optional<taskstore::monitor_presence> shown_monitor_;
    // Reads how far the selected item's running copies are, every second while any runs.
    QTimer* progress_watch_ = nullptr;
    // Keeps "Сейчас:" on the clock's minute while the window is open.
    QTimer* clock_watch_ = nullptr;
    // The last restore or check the copies window told, kept on the status line of its item so
    // that the journal's next change, which that very job makes, does not wipe it.
    struct copies_note {
        int item = 0;
        QString text;
        bool failed = false;
    };
    copies_note copies_note_;
    // Looks in on the copies run now while they are being made, to tell their outcome.
    QTimer* run_now_watch_ = nullptr;
    QFileSystemWatcher* folder_watch_ = nullptr;
    // Gathers a burst of change notices into one look at the files.
    QTimer* keep_up_timer_ = nullptr;
    QPushButton* save_task = nullptr;
    QCalendarWidget* MonthView1 = nullptr;
};

} // namespace telmaris::config
