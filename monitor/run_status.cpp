/*
 * Keeps the latest facts about copying and words them when asked. copy_ended records each result
 * in last_, failures_ and failing_, while the setters overwrite the running count, waits, late
 * lines and next item. The text methods change nothing and build their strings anew from those
 * fields, so they show whatever was set last. tooltip_text works from the same fields but must
 * also fit a length limit.
 */
#include "monitor/run_status.h"

#include "taskstore/last_copies.h"

#include <algorithm>

namespace telmaris::monitor {
namespace {

const char* outcome_words(copy_outcome outcome) {
    switch (outcome) {
    case copy_outcome::succeeded:
        return "успешно";
    case copy_outcome::warning:
        return "с предупреждением";
    case copy_outcome::stopped:
        return "остановлено";
    case copy_outcome::failed:
        break;
    }
    return "с ошибкой";
}

std::string target_text(int item, const std::string& source, int destination) {
    return "Пункт " + std::to_string(item) + " (" + source + "), место назначения " +
           std::to_string(destination);
}

// Characters as a window counts them: every letter here is one UTF-16 unit, so code points.
std::size_t characters(const std::string& text) {
    // Counts every byte that isn't a UTF-8 continuation byte (10xxxxxx), so each code point counts
    // once: "Пункт 1" is 12 bytes but 7 characters.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// "«E:\Backup» с 03.01.2027 16:32"
std::string waiting_words(const destination_wait& wait) {
    return "«" + wait.folder + "» с " + taskstore::date_text(wait.since.today) + ' ' +
           wait.since.hhmm;
}

} // namespace

void run_status::copy_ended(const copy_target& target, copy_outcome outcome,
                            const tick_minute& minute, const std::string& reason,
                            std::optional<long long> new_bytes) {
    // Replaced by any outcome, a stopped copy included, so a stop after a failure ends
    // last_copy_failed while failing_ keeps its entry.
    last_ = last_copy{minute, outcome, target, new_bytes};
    // The source is part of the key, so an item number given another source doesn't clear the old
    // one's failure.
    const copy_key key{target.item, target.source, target.destination};
    if (outcome == copy_outcome::failed) {
        // The count only grows, while failing_ holds one entry per target: two failures in a row
        // of one copy count 2 but leave one line, with the newer reason.
        ++failures_;
        failing_[key] = reason;
    } else if (outcome != copy_outcome::stopped) {
        // A copy kept with a warning clears the failure too; a stopped one proves nothing and
        // leaves it standing.
        failing_.erase(key);
    }
}

std::string run_status::activity_text() const {
    // With waits but nothing running the text starts empty, so the first waiting line gets no line
    // break before it and the idle words don't appear.
    std::string text = running_ > 0 ? "Выполняется копий: " + std::to_string(running_)
                       : waits_.empty() ? "Программа находится в режиме ожидания"
                                        : std::string();
    for (const destination_wait& wait : waits_) {
        text += (text.empty() ? "" : "\n") +
                ("Пункт " + std::to_string(wait.item) + ", место назначения " +
                 std::to_string(wait.destination) + " ждёт: " + waiting_words(wait));
    }
    return text;
}

std::string run_status::last_copy_text() const {
    if (!last_) {
        // The late lines below say it better, and "none yet" above them reads as all well.
        return shows_late() ? std::string() : "Копий ещё не было";
    }
    std::string text = "Последнее копирование: " + taskstore::date_text(last_->minute.today) + ' ' +
                       last_->minute.hhmm + " — " + outcome_words(last_->outcome);
    // The amount is left out for a failed copy even when one was given.
    if (last_->new_bytes && last_->outcome != copy_outcome::failed) {
        text += ", " + taskstore::new_data_text(*last_->new_bytes);
    }
    return text;
}

std::string run_status::last_target_text() const {
    if (!last_) {
        return {};
    }
    return target_text(last_->target.item, last_->target.source, last_->target.destination);
}

std::string run_status::failures_text() const {
    return "Ошибок: " + std::to_string(failures_);
}

std::vector<std::string> run_status::failing_texts() const {
    std::vector<std::string> texts;
    // The map's order gives the lines: by item, then source, then destination, not by when they
    // failed.
    for (const auto& [key, reason] : failing_) {
        const auto& [item, source, destination] = key;
        std::string text = target_text(item, source, destination) + " — с ошибкой";
        if (!reason.empty()) {
            text += ":\n" + reason;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

std::string run_status::next_text() const {
    if (!next_) {
        return "Следующее: нет";
    }
    return "Следующее: " + taskstore::date_text(next_->day) + ' ' + next_->hhmm;
}

std::string run_status::next_item_text() const {
    // Without a known item number the time is still told, in the plain wording.
    if (!next_ || next_item_ == 0) {
        return next_text();
    }
    return "Следующее: пункт " + std::to_string(next_item_) + ", " +
           taskstore::date_text(next_->day) + ' ' + next_->hhmm;
}

run_state run_status::state() const {
    // Running copies hide an earlier failure until they end. After that only the last copy counts:
    // if item 1 fails and item 2 then succeeds, the state is idle though shows_failure still
    // holds.
    if (running_ > 0) {
        return run_state::copying;
    }
    return last_copy_failed() ? run_state::last_failed : run_state::idle;
}

std::string run_status::tooltip_text(const std::vector<std::string>& progress,
                                     std::size_t limit) const {
    // A waiting copy names its folder only when that leaves every other line in.
    const auto compose = [&](bool with_folders) {
        std::vector<std::string> lines;
        // The idle words appear only with nothing running and nothing waiting; waits alone speak
        // for themselves.
        if (running_ > 0 || waits_.empty()) {
            lines.push_back(running_ > 0 ? "Выполняется копий: " + std::to_string(running_)
                                         : "Программа находится в режиме ожидания");
        }
        for (const destination_wait& wait : waits_) {
            lines.push_back(
                with_folders
                    ? "Пункт " + std::to_string(wait.item) + " ждёт: " + waiting_words(wait)
                    : "Пункт " + std::to_string(wait.item) + ", место " +
                          std::to_string(wait.destination) + ": ждёт с " +
                          taskstore::date_text(wait.since.today) + ' ' + wait.since.hhmm);
        }
        lines.push_back(next_item_text());
        lines.insert(lines.end(), progress.begin(), progress.end());
        if (last_) {
            lines.push_back("Последнее: " + taskstore::date_text(last_->minute.today) + ' ' +
                            last_->minute.hhmm + ", пункт " + std::to_string(last_->target.item) +
                            " — " + outcome_words(last_->outcome));
        } else if (!shows_late()) {
            // last_ is empty and nothing is late here, so this gives the "none yet" words.
            lines.push_back(last_copy_text());
        }
        std::string text;
        std::size_t length = 0;
        bool whole = true;
        for (const std::string& line : lines) {
            // The line break counts as one character, except before the first line kept.
            const std::size_t more = characters(line) + (text.empty() ? 0 : 1);
            if (length + more > limit) {
                whole = false;
                // Goes on rather than stopping, as a shorter line further down may still fit: at
                // 120 of 127 a line of 10 is dropped, but one of 6 takes 7 with its break and fits
                // exactly.
                continue;
            }
            text += (text.empty() ? "" : "\n") + line;
            length += more;
        }
        return std::pair{text, whole};
    };
    auto [text, whole] = compose(true);
    // Only waiting lines have a shorter form, so without waits a second try would give the same
    // text. The short form is taken even if it too loses lines.
    if (!whole && !waits_.empty()) {
        text = compose(false).first;
    }
    return text;
}

} // namespace telmaris::monitor
