// "Удалённое хранилище…": a remote of rclone's configuration chosen for a destination.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/program_call.h"
#include "config/rclone_program.h"
#include "config/remote_choice.h"
#include "jobs/remote_destination.h"
#include "platform/profile.h"

#include <QLineEdit>
#include <chrono>

namespace telmaris::config {
namespace {

// Long enough for rclone to read a large configuration, short enough not to seem hung.
constexpr std::chrono::milliseconds listing_limit{15000};

// The path already typed after a remote's name, offered again when the dialog opens.
QString typed_path(const QString& destination) {
    // A text that is not taken as a remote gives an empty path, so the dialog then has nothing to
    // offer again.
    const std::optional<jobs::remote_place> place = jobs::remote_place_of(task_text(destination));
    return place ? qt_text(place->path) : QString();
}

// On Windows rclone.exe simply goes beside Config.exe, where the zip's users look first.
QString rclone_not_found_text(const QString& rclone, platform::platform_profile profile) {
    const QString where = profile == platform::platform_profile::windows
                              ? QStringLiteral("Положите rclone.exe рядом с Config.exe или укажите")
                              : QStringLiteral("Установите rclone или укажите");
    return QStringLiteral("Не удалось узнать хранилища rclone: программа «%1» не найдена или не "
                          "отвечает. %2 путь к ней строкой rclone=<путь> в options.ini.")
        .arg(rclone, where);
}

} // namespace

void Form1::on_remote_path(QLineEdit* path) {
    const std::string rclone = rclone_for(services_.program_folder, services_.profile);
    // The latest request is the one answered: a listing still running for another is ended.
    delete remotes_call_;
    // Busy while rclone reads its configuration: the window is usable, the answer on its way.
    setCursor(Qt::BusyCursor);
    remotes_call_ = new program_call(
        rclone, {"listremotes", "--ask-password=false"},
        [this, path, rclone](const program_answer& answer) {
            remotes_call_->deleteLater();
            remotes_call_ = nullptr;
            unsetCursor();
            try {
                on_remotes_listed(path, rclone, answer);
            } catch (const std::exception&) {
                // A handler that fails ends where it failed; the window goes on.
            }
        },
        this, listing_limit);
}

void Form1::on_remotes_listed(QLineEdit* path, const std::string& rclone,
                              const program_answer& answer) {
    if (answer.start_error || answer.timed_out || answer.status != 0) {
        services_.dialogs.warn(this, rclone_not_found_text(qt_text(rclone), services_.profile));
        return;
    }
    QStringList remotes;
    for (const std::string& remote : listed_remotes(answer.output.toStdString())) {
        remotes.append(qt_text(remote));
    }
    if (remotes.isEmpty()) {
        services_.dialogs.warn(this, QStringLiteral("В настройке rclone ещё нет ни одного "
                                                    "хранилища. Создайте его командой "
                                                    "rclone config и выберите снова."));
        return;
    }
    const QStringList chosen =
        services_.dialogs.choose_remote(this, remotes, typed_path(path->text()));
    if (chosen.size() != 2) {
        return;
    }
    const std::optional<std::string> remote =
        remote_destination(task_text(chosen[0]), task_text(chosen[1]));
    if (!remote && jobs::is_drive_letter(task_text(chosen[0]))) {
        services_.dialogs.warn(this, QStringLiteral("Хранилище «%1» нельзя выбрать: имя из "
                                                    "одной буквы rclone в Windows читает как "
                                                    "диск. Переименуйте его в rclone config.")
                                         .arg(chosen[0]));
        return;
    }
    if (!remote) {
        services_.dialogs.warn(this, QStringLiteral("Папку «%1» в хранилище нельзя указать: "
                                                    "в ней не должно быть «.» и «..».")
                                         .arg(chosen[1]));
        return;
    }
    path->setText(qt_text(*remote));
}

} // namespace telmaris::config
