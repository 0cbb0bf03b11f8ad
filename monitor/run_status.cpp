#include "monitor/run_status.h"

namespace telmaris::monitor {
namespace {

const char* outcome_words(copy_outcome outcome) {
    switch (outcome) {
    case copy_outcome::succeeded:
        return "успешно";
    case copy_outcome::warning:
        return "с предупреждением";
    case copy_outcome::failed:
        break;
    }
    return "с ошибкой";
}

} // namespace

void run_status::copy_ended(const std::string& source, copy_outcome outcome,
                            const tick_minute& minute) {
    last_ = last_copy{minute, outcome};
    if (outcome == copy_outcome::failed) {
        ++failures_;
        failing_sources_.insert(source);
    } else {
        failing_sources_.erase(source);
    }
}

std::string run_status::last_copy_text() const {
    if (!last_) {
        return "Копий ещё не было";
    }
    return "Последнее копирование: " + taskstore::date_text(last_->minute.today) + ' ' +
           last_->minute.hhmm + " — " + outcome_words(last_->outcome);
}

std::string run_status::failures_text() const {
    return "Ошибок: " + std::to_string(failures_);
}

std::string run_status::next_text() const {
    if (!next_) {
        return "Следующее: нет";
    }
    return "Следующее: " + taskstore::date_text(next_->day) + ' ' + next_->hhmm;
}

} // namespace telmaris::monitor
