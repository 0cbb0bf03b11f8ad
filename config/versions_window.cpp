/*
 * Shows the versions of one path found across an item's copies and lets the user restore, open or
 * compare one. The constructor builds the controls, queues the copies that need a listing and
 * calls list_next, which runs one program at a time; on_listed stores the answer and calls
 * list_next again. Once the queue is empty, a worker thread merges the findings into versions_ and
 * show_versions fills the list. The buttons act on chosen(), which maps the current row back to
 * versions_. A comparison runs on a second thread, and the destructor waits for both threads
 * because they write into members.
 */
#include "config/versions_window.h"

#include "config/control_values.h"
#include "config/copies_texts.h"
#include "config/opened_versions.h"
#include "config/rclone_listing.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "taskstore/destination.h"
#include "tools/remote_reading.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <optional>

namespace telmaris::config {
namespace {

// A version's row keeps its place in versions_.
constexpr int version_role = Qt::UserRole;

// How long one copy's listing may take before that copy is left out.
constexpr std::chrono::milliseconds listing_limit{15000};

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

versions_window::versions_window(versions_request request,
                                 std::function<void(const restore_choice&, bool)> restore,
                                 std::function<bool(const QString&)> open_with, QWidget* parent)
    : QWidget(parent, Qt::Window), request_(std::move(request)), restore_(std::move(restore)),
      open_(std::move(open_with)) {
    setObjectName(QStringLiteral("versions_window"));
    setWindowTitle(versions_window_title(request_.item, request_.inside, request_.profile));
    resize(640, 400);
    versions_list = new QTreeWidget(this);
    versions_list->setObjectName(QStringLiteral("versions_list"));
    versions_list->setHeaderLabels({QStringLiteral("Копии"), QStringLiteral("Размер"),
                                    QStringLiteral("Изменён"), QStringLiteral("Копий")});
    versions_list->setRootIsDecorated(false);
    versions_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    versions_note = new QLabel(versions_looking_text(), this);
    versions_note->setObjectName(QStringLiteral("versions_note"));
    versions_note->setWordWrap(true);
    restore_to = button(this, "restore_to", QStringLiteral("Восстановить в…"));
    restore_in_place = button(this, "restore_in_place", QStringLiteral("Восстановить на место"));
    open = button(this, "open", QStringLiteral("Открыть"));
    compare = button(this, "compare", QStringLiteral("Сравнить с текущим"));
    compare_result = new QLabel(this);
    compare_result->setObjectName(QStringLiteral("compare_result"));
    compare_result->setWordWrap(true);
    changed_lines = new QTreeWidget(this);
    changed_lines->setObjectName(QStringLiteral("changed_lines"));
    changed_lines->setHeaderLabels({QStringLiteral("В копии"), QStringLiteral("Сейчас")});
    changed_lines->setRootIsDecorated(false);
    changed_lines->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {open, compare, restore_to, restore_in_place}) {
        buttons->addWidget(each);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(versions_list, 2);
    layout->addWidget(versions_note);
    layout->addLayout(buttons);
    layout->addWidget(compare_result);
    layout->addWidget(changed_lines, 1);
    // Run whenever the current row changes. Compare also stays off while a comparison runs, since
    // comparing_ and compared_ have room for one at a time.
    const auto usable = [this] {
        const file_version* version = chosen();
        restore_to->setEnabled(version != nullptr);
        restore_in_place->setEnabled(version != nullptr);
        // A file's bytes are at hand only in a folder copy on this machine.
        const bool readable = version != nullptr && !version->folder && version->on_disk;
        open->setEnabled(readable);
        compare->setEnabled(readable && comparing_ == nullptr);
    };
    connect(versions_list, &QTreeWidget::currentItemChanged, this, usable);
    connect(restore_to, &QPushButton::clicked, this, [this] { on_restore(false); });
    connect(restore_in_place, &QPushButton::clicked, this, [this] { on_restore(true); });
    connect(open, &QPushButton::clicked, this, [this] { on_open(); });
    connect(compare, &QPushButton::clicked, this, [this] { on_compare(); });
    // With no row yet, this first call disables all four buttons.
    usable();

    request_.copies = newest_first(std::move(request_.copies));
    for (const found_copy& copy : request_.copies) {
        // A local archive is listed by 7-Zip, a remote folder copy by rclone; a remote archive
        // would have to be fetched whole, so it is not looked into.
        if (copy.archive != copy.remote) {
            unlisted_.push_back(copy);
        }
    }
    // With nothing to list, this goes straight on to the look at the copies.
    list_next();
}

versions_window::~versions_window() {
    // A listing may still be pending; its callback captures this window, so it has to go before
    // the members do.
    delete call_;
    // A file the desktop's program still holds stays until Config's next start removes it.
    for (const std::filesystem::path& folder : opened_) {
        remove_opened_version(folder);
    }
    // Destroying a QThread that still runs aborts the program, and this one writes compared_, so
    // the wait comes before the delete.
    if (comparing_ != nullptr) {
        comparing_->wait();
        delete comparing_;
    }
    // The look at the copies writes into this window: it is let finish, a few path lookups.
    if (looking_ != nullptr) {
        looking_->wait();
        delete looking_;
    }
}

// Starts the listing of the next copy in the queue and returns; on_listed resumes the work. A copy
// whose 7-Zip program or remote place cannot be determined is skipped at once. Only when the queue
// runs dry are the copies looked at, so look_at_copies runs once per window, after the last
// listing has answered, failed or timed out.
void versions_window::list_next() {
    while (!unlisted_.empty()) {
        // A value, not a reference: the element is erased on the next line, and the callback needs
        // the copy after this method has returned.
        const found_copy copy = unlisted_.front();
        unlisted_.erase(unlisted_.begin());
        std::string program;
        std::vector<std::string> args;
        if (copy.archive) {
            const std::optional<std::string> seven_zip =
                seven_zip_of(taskstore::destination_of(request_.item, copy.destination).arc_cmd);
            if (!seven_zip) {
                continue;
            }
            program = *seven_zip;
            // -slt asks 7-Zip for its technical listing, and -- ends the switches, so a path that
            // starts with a dash is still taken as a name.
            args = {"l", "-slt", "--", copy.path};
        } else {
            const std::optional<jobs::remote_place> place = jobs::remote_place_of(copy.path);
            if (!place) {
                continue;
            }
            program = request_.rclone;
            args = tools::tree_args(jobs::rclone_target(*place));
        }
        call_ = new program_call(
            program, args, [this, copy](const program_answer& answer) { on_listed(copy, answer); },
            this, listing_limit);
        return;
    }
    look_at_copies();
}

void versions_window::on_listed(const found_copy& copy, const program_answer& answer) {
    // This runs inside the call's own callback, so the object is left for the event loop to
    // delete. call_ is cleared before list_next, which may set it to a new call.
    call_->deleteLater();
    call_ = nullptr;
    // A copy whose listing failed is left out: what it holds is not known.
    if (!answer.start_error && !answer.timed_out && answer.status == 0) {
        if (copy.archive) {
            archives_[copy.path] = tools::parse_archive_listing(
                answer.output.toStdString(), platform::path_separator(request_.profile));
        } else if (std::optional<std::vector<remote_entry>> tree =
                       parse_remote_listing(answer.output)) {
            remote_trees_[copy.path] = std::move(*tree);
        }
    }
    list_next();
}

// The worker reads request_, archives_ and remote_trees_ without a lock. That holds because the
// listings are over by now and nothing changes these members afterwards; the list is filled from
// versions_ only once `finished` has been delivered.
void versions_window::look_at_copies() {
    looking_ = QThread::create([this] {
        versions_ = merged_versions(sightings_of(request_.item, request_.copies, request_.inside,
                                                 archives_, remote_trees_, request_.profile));
    });
    // With this window as the context object, the slot runs in the window's thread, where widgets
    // may be touched.
    connect(looking_, &QThread::finished, this, [this] { show_versions(); });
    looking_->start();
}

void versions_window::show_versions() {
    versions_list->clear();
    for (std::size_t k = 0; k < versions_.size(); ++k) {
        const file_version& version = versions_[k];
        auto* row = new QTreeWidgetItem(versions_list);
        if (version.absent) {
            row->setText(0, version_gap_text(version));
            row->setFirstColumnSpanned(true);
            // A gap is not selectable and gets no version_role, so even as the current row it
            // makes chosen() return null.
            row->setFlags(Qt::ItemIsEnabled);
            continue;
        }
        row->setText(0, version_copies_text(version));
        row->setText(1, version.folder ? QString() : data_size_text(version.size));
        row->setText(2, moment_text(version.modified));
        row->setText(3, QString::number(version.copies));
        row->setData(0, version_role, static_cast<int>(k));
    }
    versions_note->setText(versions_.empty() ? no_versions_text() : QString());
    versions_note->setVisible(versions_.empty());
}

// The pointer stays valid as long as the window does, because versions_ is not changed once the
// list has been filled. Null means no current row or a gap.
const file_version* versions_window::chosen() const {
    const QTreeWidgetItem* row = versions_list->currentItem();
    const QVariant index = row != nullptr ? row->data(0, version_role) : QVariant();
    return index.isValid() ? &versions_[static_cast<std::size_t>(index.toInt())] : nullptr;
}

void versions_window::on_restore(bool in_place) {
    if (const file_version* version = chosen()) {
        restore_({version->newest, request_.inside, version->folder}, in_place);
    }
}

void versions_window::on_open() {
    const file_version* version = chosen();
    if (version == nullptr || !version->on_disk) {
        return;
    }
    namespace fs = std::filesystem;
    const fs::path file = platform::to_path(
        path_in_copy(request_.item, *version->on_disk, request_.inside, request_.profile));
    // A folder of its own for each opening: the desktop's program may keep the file open.
    QTemporaryDir folder(
        QDir::temp().filePath(qt_text(std::string(opened_version_prefix) + "XXXXXX")));
    // The folder must survive this method, since the desktop's program may read the file later;
    // the destructor removes it through opened_.
    folder.setAutoRemove(false);
    std::error_code error;
    const fs::path made = platform::to_path(task_text(folder.path()));
    const fs::path opened = made / file.filename();
    // Noted before the file is copied, so the folder of a failed copy is also removed at the end.
    if (folder.isValid()) {
        opened_.push_back(made);
    }
    if (!folder.isValid() || !fs::copy_file(file, opened, error)) {
        compare_result->setText(open_failed_text(qt_text(platform::path_text(file))));
        return;
    }
    // Replaces the whole mode: owner, group and others may read, and no write permission remains.
    fs::permissions(opened, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    error);
    if (!open_(qt_text(platform::path_text(opened)))) {
        compare_result->setText(open_failed_text(qt_text(platform::path_text(opened))));
    }
}

void versions_window::on_compare() {
    const file_version* version = chosen();
    if (version == nullptr || !version->on_disk || comparing_ != nullptr) {
        return;
    }
    // Both paths are worked out here and captured by value, so a later change of selection does
    // not affect a running comparison.
    const std::filesystem::path old_file = platform::to_path(
        path_in_copy(request_.item, *version->on_disk, request_.inside, request_.profile));
    const std::filesystem::path now =
        platform::to_path(path_in_source(request_.item, request_.inside, request_.profile));
    compare->setEnabled(false);
    compare_result->setText(comparing_text());
    changed_lines->hide();
    comparing_ =
        QThread::create([this, old_file, now] { compared_ = compare_files(old_file, now); });
    connect(comparing_, &QThread::finished, this, [this] { show_comparison(); });
    comparing_->start();
}

void versions_window::show_comparison() {
    // `finished` is emitted just before the thread ends, so the wait is needed before the delete.
    comparing_->wait();
    delete comparing_;
    comparing_ = nullptr;
    compare_result->setText(comparison_text(compared_));
    changed_lines->clear();
    if (compared_ && !compared_->now_missing) {
        for (const changed_line& line : compared_->result.changes) {
            auto* row = new QTreeWidgetItem(changed_lines);
            row->setText(0, line.before ? qt_text(*line.before) : QString());
            row->setText(1, line.now ? qt_text(*line.now) : QString());
        }
    }
    // Stays hidden when no changed lines were told, as for equal contents, a missing current file,
    // or binary or oversized files.
    changed_lines->setVisible(changed_lines->topLevelItemCount() > 0);
    // The selection may have moved during the comparison, so the button follows the row that is
    // current now.
    const file_version* version = chosen();
    compare->setEnabled(version != nullptr && !version->folder && version->on_disk);
}

} // namespace telmaris::config
