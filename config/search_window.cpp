/*
 * Runs a search over an item's copies on a worker thread and lists the matches in a window as they
 * come. The worker touches no widget: it posts each match, and then its end, to the window's
 * thread as queued calls marked with the search's generation. Rows and matches_ grow together, so
 * a row's stored index finds its match again. One search runs at a time, and a new one first stops
 * and joins the one before.
 */
#include "config/search_window.h"

#include "config/control_values.h"
#include "config/copies_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace telmaris::config {
namespace {

// A match's row keeps its place in matches_.
constexpr int match_role = Qt::UserRole;

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

search_window::search_window(taskstore::task_item item, std::vector<found_copy> copies,
                             platform::platform_profile profile,
                             std::function<void(const search_match&)> show_versions,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), item_(std::move(item)), copies_(std::move(copies)),
      profile_(profile), show_versions_(std::move(show_versions)) {
    setObjectName(QStringLiteral("search_window"));
    setWindowTitle(search_window_title(item_.source));
    resize(600, 420);
    pattern = new QLineEdit(this);
    pattern->setObjectName(QStringLiteral("pattern"));
    pattern->setPlaceholderText(QStringLiteral("имя или его часть, * — любые знаки"));
    find = button(this, "find", QStringLiteral("Найти"));
    stop = button(this, "stop", QStringLiteral("Остановить"));
    matches = new QTreeWidget(this);
    matches->setObjectName(QStringLiteral("matches"));
    matches->setHeaderLabels({QStringLiteral("Найдено")});
    matches->setRootIsDecorated(false);
    search_note = new QLabel(this);
    search_note->setObjectName(QStringLiteral("search_note"));
    versions = button(this, "versions", QStringLiteral("Версии…"));
    auto* line = new QHBoxLayout;
    line->addWidget(pattern, 1);
    line->addWidget(find);
    line->addWidget(stop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(matches, 1);
    layout->addWidget(search_note);
    layout->addWidget(versions, 0, Qt::AlignLeft);
    stop->setEnabled(false);
    versions->setEnabled(false);
    connect(find, &QPushButton::clicked, this, [this] { on_find(); });
    connect(pattern, &QLineEdit::returnPressed, this, [this] { on_find(); });
    // Only raises the flag; the buttons change back when the worker's end arrives in on_ended().
    connect(stop, &QPushButton::clicked, this, [this] { stop_ = true; });
    connect(matches, &QTreeWidget::currentItemChanged, this,
            [this] { versions->setEnabled(matches->currentItem() != nullptr); });
    connect(versions, &QPushButton::clicked, this, [this] {
        if (const QTreeWidgetItem* row = matches->currentItem()) {
            show_versions_(matches_[static_cast<std::size_t>(row->data(0, match_role).toInt())]);
        }
    });
}

// The worker reads item_, copies_ and stop_ through this window, so it has to finish before they
// are destroyed.
search_window::~search_window() {
    end_search();
}

void search_window::end_search() {
    if (searching_ != nullptr) {
        // Raised before the wait, which would otherwise last for the whole of the search; a
        // QThread must not be deleted while it runs.
        stop_ = true;
        searching_->wait();
        delete searching_;
        searching_ = nullptr;
    }
}

// A blank pattern returns before anything is touched, so a search in progress goes on. Enter in
// the field can start a new search while "Найти" is disabled.
void search_window::on_find() {
    const std::string wanted = task_text(pattern->text().trimmed());
    if (wanted.empty()) {
        return;
    }
    end_search();
    // Lowered only after the old worker is joined; lowered earlier, it could let that worker run
    // on.
    stop_ = false;
    // If search 1 is stopped with two matches still queued, search 2 makes this 2, and both
    // matches, marked 1, are dropped on arrival.
    const int generation = ++generation_;
    matches_.clear();
    matches->clear();
    search_note->setText(searching_text());
    find->setEnabled(false);
    stop->setEnabled(true);
    searching_ = QThread::create([this, wanted, generation] {
        const bool whole = search_copies(
            item_, copies_, wanted, stop_,
            [this, generation](const search_match& match) {
                QMetaObject::invokeMethod(
                    this, [this, generation, match] { add_match(generation, match); },
                    Qt::QueuedConnection);
            },
            profile_);
        // Posted after the matches to the same receiver, so it arrives after them and on_ended()
        // counts them all.
        QMetaObject::invokeMethod(
            this, [this, generation, whole] { on_ended(generation, whole); }, Qt::QueuedConnection);
    });
    searching_->start();
}

void search_window::add_match(int generation, const search_match& match) {
    if (generation != generation_) {
        return;
    }
    auto* row = new QTreeWidgetItem(matches);
    row->setText(0, match_text(item_, match, profile_));
    // The size before the push is the index the match is about to get: 0 for the first row.
    row->setData(0, match_role, static_cast<int>(matches_.size()));
    matches_.push_back(match);
}

void search_window::on_ended(int generation, bool whole) {
    // The late end of an earlier search would otherwise enable "Найти" and write its own count
    // while the new search runs.
    if (generation != generation_) {
        return;
    }
    search_note->setText(search_ended_text(matches_.size(), whole));
    find->setEnabled(true);
    stop->setEnabled(false);
}

} // namespace telmaris::config
