#include "config/versions_window.h"

#include "config/control_values.h"
#include "config/copies_texts.h"
#include "config/rclone_listing.h"
#include "jobs/remote_destination.h"
#include "taskstore/destination.h"
#include "tools/remote_reading.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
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
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), request_(std::move(request)), restore_(std::move(restore)) {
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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore_to);
    buttons->addWidget(restore_in_place);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(versions_list);
    layout->addWidget(versions_note);
    layout->addLayout(buttons);
    const auto usable = [this] {
        const QTreeWidgetItem* row = versions_list->currentItem();
        const bool chosen = row != nullptr && row->data(0, version_role).isValid();
        restore_to->setEnabled(chosen);
        restore_in_place->setEnabled(chosen);
    };
    connect(versions_list, &QTreeWidget::currentItemChanged, this, usable);
    connect(restore_to, &QPushButton::clicked, this, [this] { on_restore(false); });
    connect(restore_in_place, &QPushButton::clicked, this, [this] { on_restore(true); });
    usable();

    request_.copies = newest_first(std::move(request_.copies));
    for (const found_copy& copy : request_.copies) {
        if (copy.archive ? !copy.remote : copy.remote) {
            unlisted_.push_back(copy);
        }
    }
    list_next();
}

versions_window::~versions_window() {
    delete call_;
    // The look at the copies writes into this window: it is let finish, a few path lookups.
    if (looking_ != nullptr) {
        looking_->wait();
        delete looking_;
    }
}

void versions_window::list_next() {
    while (!unlisted_.empty()) {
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

void versions_window::look_at_copies() {
    looking_ = QThread::create([this] {
        versions_ = merged_versions(sightings_of(request_.item, request_.copies, request_.inside,
                                                 archives_, remote_trees_, request_.profile));
    });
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

void versions_window::on_restore(bool in_place) {
    const QTreeWidgetItem* row = versions_list->currentItem();
    if (row == nullptr || !row->data(0, version_role).isValid()) {
        return;
    }
    const file_version& version =
        versions_[static_cast<std::size_t>(row->data(0, version_role).toInt())];
    restore_({version.newest, request_.inside, version.folder}, in_place);
}

} // namespace telmaris::config
