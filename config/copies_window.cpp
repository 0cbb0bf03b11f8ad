/*
 * Shows the copies of one task item in both of its destinations and starts restores and checks of
 * them. refresh() rebuilds copies_ from the ledger, the journal and the destinations, and
 * show_copies() turns it into rows that keep indexes into it, so the list must be redrawn whenever
 * copies_ is replaced. Choosing a row leads to show_chosen_copy(), which fills one tree view from
 * the file system, a 7-Zip listing or an rclone listing. Listings arrive later through callbacks,
 * which store a note or a model and draw again. A restore or check goes through start(), is held
 * in running_ while a timer polls for its result file, and ends in another refresh().
 */
#include "config/copies_window.h"

#include "config/control_values.h"
#include "config/copies_texts.h"
#include "config/file_versions.h"
#include "config/form1_texts.h"
#include "config/rclone_listing.h"
#include "config/rclone_program.h"
#include "config/search_window.h"
#include "config/thinning_preview.h"
#include "config/versions_window.h"
#include "jobs/job_files.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/destination.h"
#include "taskstore/last_copies.h"
#include "taskstore/reason_text.h"
#include "tools/archive_listing.h"
#include "tools/remote_reading.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

namespace telmaris::config {
namespace {

// The order is the order of the list's header labels. thinning_column has to stay last: the loop
// that sizes columns to their texts stops before it, and the last section takes the remaining
// width.
enum column { name_column, date_column, size_column, files_column, check_column, thinning_column };

// How often a running restore or check is looked in on.
constexpr int job_watch_ms = 200;

// A copy's row keeps its place in the window's list of copies.
constexpr int copy_role = Qt::UserRole;
// An archive's entry keeps its path below the source's name.
constexpr int inside_role = Qt::UserRole + 1;
// Whether the entry is a folder; chosen() reads it back for archive and remote trees, where no
// file system can be asked.
constexpr int folder_role = Qt::UserRole + 2;

// How long the archive's program may take to list it before its content is left unshown.
constexpr std::chrono::milliseconds archive_listing_limit{15000};

// The copy's files in the window's own words: name, size and time, Russian whatever Qt's
// translations on the system.
class copy_contents_model final : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    // Section 2 falls to the empty default; show_tree() hides that column for this model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return QFileSystemModel::headerData(section, orientation, role);
        }
        switch (section) {
        case 0:
            return QStringLiteral("Имя");
        case 1:
            return QStringLiteral("Размер");
        case 3:
            return QStringLiteral("Изменён");
        default:
            return QString();
        }
    }

    // Only the display text of sizes and times is replaced; icons, alignment and the other roles
    // still come from Qt. A folder's size cell is left to the base class, since a folder has no
    // size of its own to format.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == 1 && !isDir(index)) {
            return data_size_text(static_cast<std::uintmax_t>(size(index)));
        }
        if (role == Qt::DisplayRole && index.column() == 3) {
            return lastModified(index).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        }
        return QFileSystemModel::data(index, role);
    }
};

// Entries by their paths ('/' between steps) as rows under `root`, each folder before what lies
// in it, each row keeping its path below `prefix` in inside_role; an entry whose folder is not
// listed is left out.
struct listed_entry {
    // Steps are separated by '/' on every system; fill_tree() finds an entry's folder by cutting
    // off the last step, so it has to match the folder's own path exactly.
    QString path;
    bool folder = false;
    QString size;     ///< a file's, as the window shows it; empty when not known
    QString modified; ///< empty when not known
};

// Builds the tree in one pass. Sorting by the number of '/' puts "docs" (0) before "docs/a" (1)
// and "docs/a/b.txt" (2), so a folder's row exists before its children look for it; the stable
// sort keeps the listing's order among entries of equal depth.
void fill_tree(QStandardItem* root, std::vector<listed_entry> entries, const QString& prefix) {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path.count(QLatin1Char('/')) < b.path.count(QLatin1Char('/'));
    });
    // The empty path stands for `root`, so top-level entries need no case of their own.
    std::map<QString, QStandardItem*> folders{{QString(), root}};
    for (const listed_entry& entry : entries) {
        // All steps but the last: "docs/a/b.txt" looks for "docs/a", and "docs" looks for "",
        // which is `root`. Files are not put in the map, so nothing can be hung under one.
        const auto parent = folders.find(entry.path.section(QLatin1Char('/'), 0, -2));
        if (parent == folders.end()) {
            continue;
        }
        auto* row = new QStandardItem(entry.path.section(QLatin1Char('/'), -1));
        // With the prefix "src/" the entry "src/docs/a.txt" keeps "docs/a.txt". The entry "src"
        // itself is shorter than the prefix and keeps an empty path, which chosen() hands on as
        // the whole copy.
        row->setData(entry.path.mid(prefix.size()), inside_role);
        row->setData(entry.folder, folder_role);
        QList<QStandardItem*> cells{row, new QStandardItem(entry.size),
                                    new QStandardItem(entry.modified)};
        for (QStandardItem* cell : cells) {
            cell->setEditable(false);
        }
        cells[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        parent->second->appendRow(cells);
        if (entry.folder) {
            // Rows stay valid as pointers because the model owns them through `root`; a path
            // listed twice keeps its first row as the parent of what follows.
            folders.emplace(entry.path, row);
        }
    }
}

// The text rclone takes for a remote path recorded as `rclone:<remote>:<path>`.
std::optional<std::string> rclone_place(const std::string& recorded) {
    // Empty when the text cannot be read as a remote place; callers then show a note instead of
    // starting rclone.
    const std::optional<jobs::remote_place> place = jobs::remote_place_of(recorded);
    return place ? std::optional<std::string>(jobs::rclone_target(*place)) : std::nullopt;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

// The initializers read the member services_, not the parameter, which has been moved from by
// then. Controls are created before refresh(), since that already writes to the list, the tree and
// the buttons.
copies_window::copies_window(copies_services services, taskstore::task_item item, int item_number,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), services_(std::move(services)), item_(std::move(item)),
      item_number_(item_number), rclone_(rclone_for(services_.program_folder, services_.profile)) {
    setObjectName(QStringLiteral("copies_window"));
    setWindowTitle(copies_window_title(item_.source));
    create_controls();
    // A restore whose runner died is settled before anything new starts: its source put back.
    settle_restores(services_.program_folder);
    refresh();
}

copies_window::~copies_window() = default;

// Builds the controls and models, lays them out, and connects the signals last, so that nothing
// set up here calls a handler before the members it uses exist.
void copies_window::create_controls() {
    resize(760, 560);
    copies_list = new QTreeWidget(this);
    copies_list->setObjectName(QStringLiteral("copies_list"));
    copies_list->setHeaderLabels({QStringLiteral("Копия"), QStringLiteral("Дата"),
                                  QStringLiteral("Размер"), QStringLiteral("Файлов"),
                                  QStringLiteral("Последняя проверка"),
                                  QStringLiteral("Прореживание")});
    copies_list->setRootIsDecorated(false);
    copies_list->header()->setStretchLastSection(true);
    // Each column as wide as its longest text and a gap, kept so as copies come and go.
    copies_list->setStyleSheet(QStringLiteral("QTreeView::item { padding-right: 12px; }"));
    for (int c = name_column; c < thinning_column; ++c) {
        copies_list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    // Hidden until judge_thinning() finds a destination with a thinning rule.
    copies_list->setColumnHidden(thinning_column, true);
    contents = new QTreeView(this);
    contents->setObjectName(QStringLiteral("contents"));
    contents_model_ = new copy_contents_model(this);
    contents_model_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                               QDir::System);
    contents_model_->setReadOnly(true);
    // Needs both `contents` and contents_model_ to be set: it sizes the header of the first and
    // compares the model with the second.
    show_tree(contents_model_);
    archive_model_ = new QStandardItemModel(this);
    remote_model_ = new QStandardItemModel(this);
    contents_note = new QLabel(this);
    contents_note->setObjectName(QStringLiteral("contents_note"));
    contents_note->setWordWrap(true);
    open_folder = button(this, "open_folder", QStringLiteral("Открыть папку"));
    versions = button(this, "versions", QStringLiteral("Версии…"));
    search = button(this, "search", QStringLiteral("Найти в копиях…"));
    source_path = new QLineEdit(this);
    source_path->setObjectName(QStringLiteral("source_path"));
    source_path->setPlaceholderText(
        QStringLiteral("файл или папка источника, в том числе удалённые из него"));
    pick_source_path = button(this, "pick_source_path", QStringLiteral("Выбрать…"));
    path_versions = button(this, "path_versions", QStringLiteral("Версии пути"));
    // A file item's one path is the source itself: "Версии…" shows it.
    for (QWidget* control :
         std::initializer_list<QWidget*>{source_path, pick_source_path, path_versions}) {
        control->setEnabled(!item_.is_file());
    }
    restore_to = button(this, "restore_to", QStringLiteral("Восстановить в…"));
    restore_in_place = button(this, "restore_in_place", QStringLiteral("Восстановить на место"));
    check = button(this, "check", QStringLiteral("Проверить"));
    compare_all = new QCheckBox(QStringLiteral("сравнить все файлы побайтно"), this);
    compare_all->setObjectName(QStringLiteral("compare_all"));
    compare_all->setToolTip(QStringLiteral(
        "Без отметки побайтно сравнивается выборка файлов; списки, размеры и даты — всегда все"));
    result = new QLabel(this);
    result->setObjectName(QStringLiteral("result"));
    result->setWordWrap(true);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    for (QWidget* control : std::initializer_list<QWidget*>{
             open_folder, versions, search, restore_to, restore_in_place, check, compare_all}) {
        buttons->addWidget(control);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Копии в хранилищах:"), this));
    layout->addWidget(copies_list, 3);
    layout->addWidget(
        new QLabel(QStringLiteral("Содержимое выбранной копии (выберите файл или папку, чтобы "
                                  "восстановить только их):"),
                   this));
    layout->addWidget(contents, 4);
    layout->addWidget(contents_note);
    auto* source_row = new QHBoxLayout;
    source_row->addWidget(new QLabel(QStringLiteral("Путь в источнике:"), this));
    source_row->addWidget(source_path, 1);
    source_row->addWidget(pick_source_path);
    source_row->addWidget(path_versions);
    layout->addLayout(source_row);
    layout->addLayout(buttons);
    layout->addWidget(result);

    // Follows the user's own choice of a row. show_copies() blocks this signal while it rebuilds
    // the list and calls show_chosen_copy() itself.
    connect(copies_list, &QTreeWidget::currentItemChanged, this, [this] { show_chosen_copy(); });
    connect(open_folder, &QPushButton::clicked, this, [this] { on_open_folder(); });
    connect(versions, &QPushButton::clicked, this, [this] { on_versions(); });
    connect(path_versions, &QPushButton::clicked, this, [this] { on_path_versions(); });
    connect(source_path, &QLineEdit::returnPressed, this, [this] { on_path_versions(); });
    connect(pick_source_path, &QPushButton::clicked, this, [this] { on_pick_source_path(); });
    connect(search, &QPushButton::clicked, this, [this] {
        auto* window = new search_window(
            item_, copies_, services_.profile,
            [this](const search_match& match) { show_versions(match.inside, match.folder); }, this);
        // Without this a closed search window would live on hidden, as a child of this one, until
        // the copies window is destroyed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    connect(restore_to, &QPushButton::clicked, this, [this] {
        if (const std::optional<restore_choice> choice = chosen()) {
            restore_to_folder(*choice);
        }
    });
    connect(restore_in_place, &QPushButton::clicked, this, [this] {
        if (const std::optional<restore_choice> choice = chosen()) {
            restore_to_its_place(*choice);
        }
    });
    connect(check, &QPushButton::clicked, this, [this] { on_check(); });
    // Only prepared here; start() sets it going and look_in_on_job() stops it.
    job_watch_ = new QTimer(this);
    job_watch_->setInterval(job_watch_ms);
    connect(job_watch_, &QTimer::timeout, this, [this] { look_in_on_job(); });
}

// Reads everything again and drops every listing under way. It runs at opening and after each
// finished job, and leaves the list drawn at once with local copies, while remote ones are added
// as their listings arrive.
void copies_window::refresh() {
    // Has to be taken first: the current row holds an index into copies_, which is replaced below
    // and would then point to another copy.
    const std::optional<found_copy> was = chosen_copy();
    // A ledger that cannot be read counts as an empty one, so copies found in the destinations are
    // still looked for.
    const std::optional<taskstore::copy_ledger> ledger =
        taskstore::read_ledger(services_.program_folder);
    copies_ = copies_of(item_, item_number_, ledger.value_or(taskstore::copy_ledger{}),
                        taskstore::read_journal(services_.program_folder), services_.profile);
    judge_thinning(ledger.value_or(taskstore::copy_ledger{}));
    // The remote copies are read again too: a restore or check may have changed their line.
    for (auto& [d, listing] : remote_) {
        // A listing begun before this refresh must not report into the new one. Its callback knows
        // its destination only by number and would add its copies to the new list a second time.
        delete listing.call;
    }
    remote_.clear();
    delete tree_call_;
    tree_call_ = nullptr;
    // Forgetting the path makes show_remote_tree() ask rclone again even when the same copy is
    // chosen; archive_of_ does the same for show_archive().
    tree_of_.clear();
    delete archive_call_;
    archive_call_ = nullptr;
    archive_of_.clear();
    for (const int d : {1, 2}) {
        const taskstore::const_destination dest = taskstore::destination_of(item_, d);
        if (dest.is_set() && jobs::is_remote_destination(dest.path)) {
            list_remote(d);
        }
    }
    // Kept beyond this call because the copy chosen before may be a remote one, which is not in
    // copies_ until its listing arrives; on_remote_listed() then goes back to it.
    reselect_ = was ? was->path : std::string();
    show_copies(reselect_);
}

// Starts rclone on destination `d` and returns at once. The outcome, or the reason there is none,
// is kept in the listing's note, which show_copies() puts below the destination's name.
void copies_window::list_remote(int d) {
    const std::string destination = taskstore::destination_of(item_, d).path;
    const std::optional<std::string> target = rclone_place(destination);
    remote_listing& listing = remote_[d];
    if (!target) {
        listing.note = remote_listing_failed_text(
            {jobs::reason_kind::remote_not_valid, {{"folder", destination}}, {}});
        return;
    }
    listing.note = remote_listing_text();
    // The callback takes the number `d` rather than a reference to the listing, because refresh()
    // clears remote_.
    listing.call = new program_call(
        rclone_, tools::entries_args(*target),
        [this, d](const program_answer& answer) { on_remote_listed(d, answer); }, this);
}

// Takes rclone's answer for one destination: a failure becomes a note, a readable listing becomes
// copies added to copies_, and in both cases the list is drawn again.
void copies_window::on_remote_listed(int d, const program_answer& answer) {
    remote_listing& listing = remote_[d];
    if (listing.call != nullptr) {
        // This runs inside the call's own callback, so the object may not be deleted until control
        // is back in the event loop.
        listing.call->deleteLater();
        listing.call = nullptr;
    }
    const std::string destination = taskstore::destination_of(item_, d).path;
    // A nonzero status that remote_read_failure() does not count as a failure is taken below as an
    // empty listing, so the destination shows no copies rather than an error. The output is parsed
    // only when the status is 0.
    if (const std::optional<jobs::failure_reason> why =
            remote_read_failure(answer.start_error, answer.status, answer.errors.toStdString(),
                                rclone_, rclone_place(destination).value_or(destination), true)) {
        listing.note = remote_listing_failed_text(*why);
    } else if (const std::optional<std::vector<remote_entry>> entries =
                   answer.status == 0 ? parse_remote_listing(answer.output)
                                      : std::vector<remote_entry>{}) {
        const std::optional<taskstore::copy_ledger> ledger =
            taskstore::read_ledger(services_.program_folder);
        const std::vector<found_copy> found = remote_copies_of(
            item_, item_number_, d, *entries, ledger.value_or(taskstore::copy_ledger{}),
            taskstore::read_journal(services_.program_folder), services_.profile);
        // Added at the end, so the indexes kept by the rows already shown stay right and
        // chosen_copy() below still finds the user's choice.
        copies_.insert(copies_.end(), found.begin(), found.end());
        listing.note.clear();
    } else {
        listing.note = remote_listing_failed_text(
            jobs::unknown_reason("rclone's listing of " + destination + " cannot be read"));
    }
    const std::optional<found_copy> chosen = chosen_copy();
    const bool back = std::any_of(copies_.begin(), copies_.end(),
                                  [&](const found_copy& copy) { return copy.path == reselect_; });
    // If the copy chosen before the refresh is in the list, it is selected again; otherwise the
    // present choice stays. With neither, show_copies() falls back to the first copy.
    show_copies(back || !chosen ? reselect_ : chosen->path);
    if (back) {
        // Done once: when the other destination's listing arrives later, the choice made by then
        // is kept.
        reselect_.clear();
    }
}

// Works out for each destination what thinning would do to its recorded copies, and keeps the
// answers by copy name for show_copies(). A destination without a rule gets no entry in fates_,
// which leaves its cells in the column empty.
void copies_window::judge_thinning(const taskstore::copy_ledger& ledger) {
    fates_.clear();
    for (const int d : {1, 2}) {
        const taskstore::const_destination dest = taskstore::destination_of(item_, d);
        // Undated copies are one copy: nothing to thin, as the engine has it.
        const std::optional<taskstore::thinning_rule> rule =
            services_.thinning && dest.is_set() && dest.adds_date() ? services_.thinning(dest.path)
                                                                    : std::nullopt;
        if (!rule) {
            continue;
        }
        const std::vector<recorded_copy> recorded =
            recorded_copies(ledger, item_, d, services_.profile);
        const std::vector<taskstore::copy_fate> fates = fates_of(recorded, *rule);
        // Creates the destination's entry even when the ledger records no copies there, so the
        // column still appears and the copies found are shown as staying.
        std::map<std::string, std::string>& told = fates_[d];
        for (std::size_t k = 0; k < recorded.size(); ++k) {
            // fates_of() has to answer in the order of `recorded`, one fate for each copy; the two
            // are matched by position alone.
            told[recorded[k].name] = fate_text(fates[k]);
        }
    }
    copies_list->setColumnHidden(thinning_column, fates_.empty());
}

// Draws the whole list anew from copies_, fates_ and the notes in remote_: a heading for each
// destination that is set, then its copies, then a note if there is one. `reselect` is the path of
// the copy to choose; an empty or unknown one gives the first copy.
void copies_window::show_copies(const std::string& reselect) {
    // Clearing the list and setting the current row would each set off show_chosen_copy(), the
    // former with the rows half gone. It is called once at the end instead.
    const QSignalBlocker quiet(copies_list);
    copies_list->clear();
    QTreeWidgetItem* reselected = nullptr;
    for (const int d : {1, 2}) {
        const taskstore::const_destination dest = taskstore::destination_of(item_, d);
        if (!dest.is_set()) {
            continue;
        }
        auto* group = new QTreeWidgetItem(copies_list);
        group->setText(name_column,
                       QStringLiteral("Хранилище №%1: %2").arg(d).arg(qt_text(dest.path)));
        group->setFirstColumnSpanned(true);
        // Enabled but not selectable, and without copy_role data, so chosen_copy() finds no copy
        // on a heading.
        group->setFlags(Qt::ItemIsEnabled);
        for (std::size_t k = 0; k < copies_.size(); ++k) {
            const found_copy& copy = copies_[k];
            if (copy.destination != d) {
                continue;
            }
            auto* row = new QTreeWidgetItem(copies_list);
            row->setText(name_column, qt_text(copy.name));
            row->setText(date_column, copy_date_text(copy));
            row->setText(size_column, copy_size_text(copy));
            row->setText(files_column, copy_files_text(copy));
            row->setText(check_column, last_check_text(copy.last_check, services_.profile));
            if (const auto thinned = fates_.find(d); thinned != fates_.end()) {
                // A copy the ledger does not record is never thinned.
                const auto fate = thinned->second.find(copy.name);
                row->setText(thinning_column, fate != thinned->second.end()
                                                  ? qt_text(fate->second)
                                                  : QStringLiteral("останется"));
            }
            // The index, not the copy, is kept: it holds as long as copies_ is only added to at
            // its end.
            row->setData(name_column, copy_role, static_cast<int>(k));
            if (copy.path == reselect) {
                reselected = row;
            }
        }
        const auto listing = remote_.find(d);
        const QString note = listing != remote_.end() ? listing->second.note : QString();
        // The heading being the last row means that the destination got no copies. With a heading
        // at index 0 and nothing after it the count is 1, equal to 0 + 1; one copy makes it 2 and
        // no "копий нет" is added.
        if (!note.isEmpty() ||
            copies_list->topLevelItemCount() == copies_list->indexOfTopLevelItem(group) + 1) {
            auto* none = new QTreeWidgetItem(copies_list);
            none->setText(name_column, QStringLiteral("    ") +
                                           (note.isEmpty() ? QStringLiteral("копий нет") : note));
            none->setFirstColumnSpanned(true);
            none->setFlags(Qt::ItemIsEnabled);
        }
    }
    // Headings and notes carry no copy_role, so the first row that has it is the first copy. With
    // no copies at all the current row becomes null.
    if (reselected == nullptr) {
        for (int k = 0; k < copies_list->topLevelItemCount() && reselected == nullptr; ++k) {
            QTreeWidgetItem* row = copies_list->topLevelItem(k);
            if (row->data(name_column, copy_role).isValid()) {
                reselected = row;
            }
        }
    }
    copies_list->setCurrentItem(reselected);
    show_chosen_copy();
}

// Returns a copy of the entry, not a reference, so a caller may go on using it after refresh() has
// replaced copies_. Empty on a heading, on a note, or with nothing chosen.
std::optional<found_copy> copies_window::chosen_copy() const {
    const QTreeWidgetItem* row = copies_list->currentItem();
    const QVariant index = row != nullptr ? row->data(name_column, copy_role) : QVariant();
    if (!index.isValid() || index.toInt() < 0 ||
        static_cast<std::size_t>(index.toInt()) >= copies_.size()) {
        return std::nullopt;
    }
    return copies_[static_cast<std::size_t>(index.toInt())];
}

// The chosen copy together with what is picked in its tree. An empty `inside` means the whole
// copy, which is also the answer when nothing is picked and for a file item, whose tree has
// nothing narrower to offer.
std::optional<restore_choice> copies_window::chosen() const {
    const std::optional<found_copy> copy = chosen_copy();
    if (!copy) {
        return std::nullopt;
    }
    restore_choice choice{*copy, {}};
    const QModelIndex picked = contents->currentIndex();
    if (!picked.isValid() || item_.is_file()) {
        return choice;
    }
    if (copy->archive || copy->remote) {
        // The roles are set on the first cell of a row only, while the click may have been on the
        // size or the date.
        choice.inside = task_text(picked.siblingAtColumn(0).data(inside_role).toString());
        choice.folder = picked.siblingAtColumn(0).data(folder_role).toBool();
        return choice;
    }
    const QDir root(contents_model_->rootPath());
    // show_chosen_copy() made the copy's content folder the model's root, so the relative path is
    // the path inside the source: below a root "D:/copy/src", "D:/copy/src/a/b.txt" gives
    // "a/b.txt".
    choice.inside = task_text(root.relativeFilePath(contents_model_->filePath(picked)));
    choice.folder = contents_model_->isDir(picked);
    if (choice.inside == "." || choice.inside.starts_with("..")) {
        choice.inside.clear();
    }
    return choice;
}

// Lists an archive once and shows the kept result afterwards. archive_of_ names the archive that
// the model, the note and the call belong to; on_archive_listed() comes back here through
// show_chosen_copy(), and without this test each finished listing would start another.
void copies_window::show_archive(const found_copy& copy, const std::string& seven_zip) {
    if (archive_of_ != copy.path) {
        // Only the chosen archive is listed: another's listing still running is ended.
        delete archive_call_;
        archive_of_ = copy.path;
        archive_note_ = archive_listing_text();
        archive_model_->clear();
        // "--" ends 7-Zip's switches, so a path that starts with "-" is still read as a file name.
        archive_call_ = new program_call(
            seven_zip, {"l", "-slt", "--", copy.path},
            [this, copy](const program_answer& answer) { on_archive_listed(copy, answer); }, this,
            archive_listing_limit);
    }
    contents->setVisible(archive_note_.isEmpty());
    // An empty note means that the listing succeeded. The first level is opened because the top
    // row is just the source's name.
    if (archive_note_.isEmpty()) {
        show_tree(archive_model_);
        contents->expandToDepth(0);
    }
}

void copies_window::on_archive_listed(const found_copy& copy, const program_answer& answer) {
    archive_call_->deleteLater();
    archive_call_ = nullptr;
    // Failure is assumed first; the note is cleared only after the listing has been read, so a
    // start error, a timeout and a nonzero status all leave the same text.
    archive_note_ = archive_unlisted_text();
    if (!answer.start_error && !answer.timed_out && answer.status == 0) {
        std::vector<tools::archive_entry> entries = tools::parse_archive_listing(
            answer.output.toStdString(), platform::path_separator(services_.profile));
        archive_model_->setHorizontalHeaderLabels(
            {QStringLiteral("Имя"), QStringLiteral("Размер"), QStringLiteral("Изменён")});
        // The archiver was handed the source's path: every entry lies under the source's name.
        const QString top = qt_text(restored_name(item_, {copy, {}}, services_.profile));
        std::vector<listed_entry> listed;
        for (const tools::archive_entry& entry : entries) {
            const QString path = qt_text(entry.path);
            // The '/' in the comparison keeps a name that merely begins alike out: for "docs" the
            // entry "docs/a.txt" passes and "docs2/a.txt" does not.
            if (path == top || path.startsWith(top + QLatin1Char('/'))) {
                listed.push_back(
                    {path, entry.folder,
                     entry.size && !entry.folder ? data_size_text(*entry.size) : QString(),
                     moment_text(entry.modified)});
            }
        }
        fill_tree(archive_model_->invisibleRootItem(), std::move(listed), top + QLatin1Char('/'));
        archive_note_.clear();
    }
    // Another copy chosen meanwhile keeps its view, and what was picked in it.
    if (const std::optional<found_copy> chosen = chosen_copy();
        chosen && chosen->path == copy.path) {
        show_chosen_copy();
    }
}

// Puts one of the three models into the single tree view. Column 2 is hidden for the file system
// alone; in the archive and remote models it holds the time.
void copies_window::show_tree(QAbstractItemModel* model) {
    contents->setModel(model);
    // A new model resets the header: the name takes the room, the rest their texts' width.
    contents->header()->setStretchLastSection(false);
    contents->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    contents->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The file system model's third column is the kind, which the names already tell.
    contents->setColumnHidden(2, model == contents_model_);
}

// Brings the tree, the note and the buttons in line with the current row. It may run many times
// for the same copy, so the listings it needs are started by show_archive() and show_remote_tree()
// only when the copy differs from the one they hold.
void copies_window::show_chosen_copy() {
    const std::optional<found_copy> copy = chosen_copy();
    // Set only for an archive whose command line yields a 7-Zip program; without one, an archive's
    // content is not listed and show_busy() keeps restore and check disabled.
    const std::optional<std::string> seven_zip =
        copy && copy->archive
            ? seven_zip_of(taskstore::destination_of(item_, copy->destination).arc_cmd)
            : std::nullopt;
    if (copy && copy->remote) {
        if (copy->archive) {
            contents->setVisible(false);
            contents_note->setText(seven_zip ? remote_archive_text() : not_seven_zip_text());
        } else {
            show_remote_tree(*copy);
        }
    } else {
        // An archive starts hidden; show_archive() shows the tree again once its listing is there.
        contents->setVisible(copy && !copy->archive);
        if (seven_zip) {
            show_archive(*copy, *seven_zip);
        }
        if (copy && !copy->archive) {
            const QString root = qt_text(content_path(item_, *copy, services_.profile));
            // For a file item the root is the copy's own path instead of the content path inside
            // it.
            const QString shown = item_.is_file() ? qt_text(copy->path) : root;
            show_tree(contents_model_);
            contents->setRootIndex(contents_model_->setRootPath(shown));
        }
        contents_note->setText(!copy ? QStringLiteral("Копий этого пункта пока нет.")
                               : !copy->archive ? QString()
                               : !seven_zip     ? not_seven_zip_text()
                                                : archive_note_);
    }
    // Drops the pick made in the copy shown before, so that chosen() means the whole copy until
    // something is picked anew.
    contents->setCurrentIndex({});
    contents_note->setVisible(!contents_note->text().isEmpty());
    // A remote has no folder here to open.
    open_folder->setEnabled(copy && !copy->remote);
    // The buttons depend on the copy as well as on a running job, so they are set again at each
    // change of row.
    show_busy(running_.has_value());
}

// The remote counterpart of show_archive(): tree_of_ names the copy whose tree is held or being
// listed, and a repeated call for it only shows what is there. A path that is no valid remote
// place gets its note without a call.
void copies_window::show_remote_tree(const found_copy& copy) {
    if (tree_of_ != copy.path) {
        delete tree_call_;
        tree_call_ = nullptr;
        tree_of_ = copy.path;
        remote_model_->clear();
        const std::optional<std::string> target = rclone_place(copy.path);
        tree_note_ = target
                         ? remote_tree_text()
                         : remote_tree_failed_text(
                               {jobs::reason_kind::remote_not_valid, {{"folder", copy.path}}, {}});
        if (target) {
            tree_call_ = new program_call(
                rclone_, tools::tree_args(*target),
                [this, path = copy.path](const program_answer& answer) {
                    on_remote_tree(path, answer);
                },
                this);
        }
    }
    show_tree(remote_model_);
    contents->setRootIndex({});
    contents->setVisible(tree_note_.isEmpty());
    contents_note->setText(tree_note_);
}

void copies_window::on_remote_tree(const std::string& path, const program_answer& answer) {
    if (tree_call_ != nullptr) {
        tree_call_->deleteLater();
        tree_call_ = nullptr;
    }
    const std::optional<jobs::failure_reason> why =
        remote_read_failure(answer.start_error, answer.status, answer.errors.toStdString(), rclone_,
                            rclone_place(path).value_or(path), false);
    // Empty both when rclone failed and when its output cannot be parsed; `why` tells the two
    // apart below.
    const std::optional<std::vector<remote_entry>> tree =
        why ? std::nullopt : parse_remote_listing(answer.output);
    if (!tree) {
        tree_note_ = remote_tree_failed_text(
            why.value_or(jobs::unknown_reason("rclone's listing of " + path + " cannot be read")));
    } else {
        remote_model_->setHorizontalHeaderLabels(
            {QStringLiteral("Имя"), QStringLiteral("Размер"), QStringLiteral("Изменён")});
        std::vector<listed_entry> listed;
        for (const remote_entry& entry : *tree) {
            listed.push_back({qt_text(entry.path), entry.folder,
                              entry.folder ? QString() : data_size_text(entry.size),
                              entry.modified != 0 ? entry_time_text(entry.modified) : QString()});
        }
        fill_tree(remote_model_->invisibleRootItem(), std::move(listed), QString());
        const auto measured =
            std::find_if(copies_.begin(), copies_.end(),
                         [&](const found_copy& copy) { return copy.path == path; });
        if (measured != copies_.end()) {
            // Comes before show_copies(), so that what the tree tells about the copy can appear in
            // its row. The entry in copies_ is looked up by path, as indexes may belong to a newer
            // list by now.
            measure_remote(*measured, *tree);
        }
        tree_note_.clear();
    }
    const std::optional<found_copy> chosen = chosen_copy();
    // Redraws the rows and, through show_chosen_copy(), the tree; tree_of_ still names this path,
    // so no new listing starts.
    show_copies(chosen ? chosen->path : std::string());
}

// Sets which buttons can be used for the chosen copy. Versions stay available while a job runs,
// which is why show_versions() has to refuse a restore itself.
void copies_window::show_busy(bool busy) {
    const std::optional<found_copy> copy = chosen_copy();
    const bool usable = !busy && copy &&
                        (!copy->archive ||
                         seven_zip_of(taskstore::destination_of(item_, copy->destination).arc_cmd));
    versions->setEnabled(copy.has_value());
    restore_to->setEnabled(usable);
    restore_in_place->setEnabled(usable);
    check->setEnabled(usable);
    // rclone compares every file of a remote copy, by its hash where the remote keeps one.
    compare_all->setEnabled(usable && !copy->archive && !copy->remote);
}

void copies_window::on_open_folder() {
    if (const std::optional<found_copy> copy = chosen_copy(); copy && !copy->remote) {
        // The destination's folder is opened, not the copy inside it.
        const QString folder = qt_text(taskstore::destination_of(item_, copy->destination).path);
        if (!services_.open_folder(folder)) {
            services_.dialogs.warn(this, open_folder_failed_text(folder));
        }
    }
}

void copies_window::on_versions() {
    if (const std::optional<restore_choice> choice = chosen()) {
        show_versions(choice->inside, restores_folder(item_, *choice));
    }
}

void copies_window::on_path_versions() {
    // Return in the path field and on_pick_source_path() lead here too; a file item has no paths
    // inside it to ask for.
    if (item_.is_file()) {
        return;
    }
    const QString typed = source_path->text().trimmed();
    const std::optional<std::string> inside =
        inside_of_source(item_, task_text(typed), services_.profile);
    if (!inside) {
        if (!typed.isEmpty()) {
            services_.dialogs.warn(this, outside_source_text(typed, qt_text(item_.source)));
        }
        return;
    }
    std::error_code error;
    // The form with an error code gives false instead of throwing when the path is no longer in
    // the source or cannot be reached.
    const bool folder = std::filesystem::is_directory(
        platform::to_path(path_in_source(item_, *inside, services_.profile)), error);
    show_versions(*inside, folder);
}

void copies_window::on_pick_source_path() {
    const QString picked = services_.dialogs.open_file(this, qt_text(item_.source));
    const std::optional<std::string> inside =
        picked.isEmpty() ? std::nullopt
                         : inside_of_source(item_, task_text(picked), services_.profile);
    if (!picked.isEmpty() && !inside) {
        services_.dialogs.warn(this, outside_source_text(picked, qt_text(item_.source)));
        return;
    }
    if (inside) {
        std::string native = *inside;
        // The path inside the source uses '/', the field shows the system's separator:
        // "docs/a.txt" becomes "docs\a.txt" where that is a backslash. on_path_versions() then
        // reads the field again, just as if the path had been typed.
        std::replace(native.begin(), native.end(), '/',
                     platform::path_separator(services_.profile));
        source_path->setText(qt_text(native));
        on_path_versions();
    }
}

// Opens a window on the versions of one path, given with '/' between steps; an empty one is the
// source itself. The restore chosen there comes back to this window, which owns the job and its
// result.
void copies_window::show_versions(const std::string& inside, bool folder) {
    auto* window = new versions_window(
        {item_, copies_, inside, folder, rclone_, services_.profile},
        [this](const restore_choice& version, bool in_place) {
            // The versions window stays open while a job runs, and show_busy() disables only this
            // window's buttons. A second job would overwrite running_ and the first one's result
            // would never be read.
            if (running_) {
                services_.dialogs.warn(this, restore_running_text());
                return;
            }
            if (in_place) {
                restore_to_its_place(version);
            } else {
                restore_to_folder(version);
            }
        },
        services_.open_folder, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// Asks for a folder and, if something of that name is already there, for leave to put it aside.
// Cancelling either dialog starts nothing.
void copies_window::restore_to_folder(const restore_choice& choice) {
    const QString folder = services_.dialogs.browse_folder(this, QString());
    if (folder.isEmpty()) {
        return;
    }
    const std::string name = restored_name(item_, choice, services_.profile);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present.
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(
        platform::to_path(task_text(folder)) / platform::to_path(name), error));
    // Taken once, so that the name shown in the question and the moment given to the job agree
    // even if the answer takes minutes.
    const platform::local_time now = services_.now();
    if (present && !services_.dialogs.confirm(
                       this, replace_question(
                                 folder, qt_text(name),
                                 qt_text(aside_name(name, restores_folder(item_, choice), now))))) {
        return;
    }
    // The moment is passed only when something stands in the way; without it the job is told of
    // nothing to put aside.
    if (const std::optional<jobs::restore_job> job =
            restore_to_job(item_, item_number_, choice, task_text(folder),
                           present ? std::optional(now) : std::nullopt, services_.profile)) {
        start(*job);
    }
}

void copies_window::restore_to_its_place(const restore_choice& choice) {
    // The job is made before the question, so that the source and the aside name shown are the
    // very ones the job carries.
    const std::optional<jobs::restore_job> job =
        restore_in_place_job(item_, item_number_, choice, services_.now(), services_.profile);
    if (!job) {
        return;
    }
    const QString source = qt_text(
        platform::with_trailing_separator(job->target_folder, services_.profile) + job->name);
    if (!services_.dialogs.confirm(
            this, in_place_question(source, qt_text(job->aside_name), qt_text(choice.copy.path)))) {
        return;
    }
    start(*job);
}

void copies_window::on_check() {
    const std::optional<found_copy> copy = chosen_copy();
    if (!copy) {
        return;
    }
    if (const std::optional<jobs::restore_job> job =
            check_job(item_, item_number_, *copy, compare_all->isChecked(), services_.profile)) {
        start(*job);
    }
}

// Begins a restore or a check and returns while it runs. Callers make sure that no other job is
// running: the buttons are disabled meanwhile, and show_versions() tests running_.
void copies_window::start(const jobs::restore_job& job) {
    const std::filesystem::path jobs_folder = jobs::jobs_folder_of(services_.program_folder);
    // Has to come before the new job is started: it settles what an earlier restore left behind,
    // and must not meet the one about to begin.
    settle_restores(services_.program_folder);
    running_ = job;
    result->setText(job.action == jobs::restore_action::check
                        ? QStringLiteral("Проверяется…")
                        : QStringLiteral("Восстанавливается…"));
    show_busy(true);
    jobs::start_restore(jobs_folder, services_.runner, job);
    job_watch_->start();
    // A first look without waiting for the timer's 200 ms; usually there is no result yet and the
    // timer carries on.
    look_in_on_job();
}

// Called by the timer and once by start(). No result file means that the job is still running;
// when there is one, the job is closed, the outcome told and the list read anew.
void copies_window::look_in_on_job() {
    if (!running_) {
        job_watch_->stop();
        return;
    }
    const std::filesystem::path jobs_folder = jobs::jobs_folder_of(services_.program_folder);
    const std::optional<jobs::restore_result> ended =
        jobs::read_restore_result(jobs_folder, running_->id);
    if (!ended) {
        return;
    }
    // Read once: the result goes, so that the jobs folder keeps nothing of a restore.
    std::error_code error;
    std::filesystem::remove(jobs::restore_result_path(jobs_folder, running_->id), error);
    // Cleared before refresh(), which sets the buttons by running_, and before the warning below:
    // were the job still held while that dialog is open, a timer tick could look for it again.
    running_.reset();
    job_watch_->stop();
    result->setText(result_text(*ended, services_.profile));
    // `tell` may be unset; its second argument is true when the job failed.
    if (services_.tell) {
        services_.tell(result_text(*ended, services_.profile), !ended->succeeded);
    }
    // Picks up what the job changed, such as the time of the last check, before a warning can hold
    // things up.
    refresh();
    if (!ended->succeeded) {
        services_.dialogs.warn(this, result_text(*ended, services_.profile));
    }
}

} // namespace telmaris::config
