/*
 * Turns the copies windows' data and job outcomes into the Russian sentences and labels a person
 * reads. The functions return text and change nothing they are given; the larger ones build on a
 * few shared helpers, which reshape journal times, format entry times and put the runner's English
 * words on differing files into Russian. Failures go through taskstore::reason_text, so a reason
 * reads the same wherever it appears. The longer functions are chains of cases in which an earlier
 * test decides what a later one may assume.
 */
#include "config/copies_texts.h"

#include "config/control_values.h"
#include "platform/local_time.h"
#include "taskstore/reason_text.h"
#include "taskstore/russian_count.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace telmaris::config {
namespace {

// Pads with a zero to two digits, 7 giving "07", so dates and times built from numbers line up
// with those cut out of journal text.
QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A check's words on what differs, from the runner's: "2 files: a.txt (size), b (content)";
// the runner writes '/' between steps, a person reads the system's own separator.
QString differences_text(QString words, platform::platform_profile profile) {
    words.replace(QLatin1Char('/'), QLatin1Char(platform::path_separator(profile)));
    static const std::pair<const char*, const char*> reasons[] = {
        {" (missing in the copy)", " (нет в копии)"},
        {" (only in the copy)", " (только в копии)"},
        {" (size)", " (размер)"},
        {" (time)", " (время изменения)"},
        {" (content)", " (содержимое)"},
        {" (kind)", " (файл вместо папки или наоборот)"},
    };
    for (const auto& [english, russian] : reasons) {
        words.replace(QLatin1String(english), QString::fromUtf8(russian));
    }
    // The count moves behind the noun, which spares the Russian text from agreeing with the
    // number: "2 files: a.txt (size)" ends as "файлов — 2: a.txt (размер)". The 8 skipped below is
    // the length of " files: ". Words without that phrase, such as the single paths result_text
    // passes, keep their order.
    const qsizetype files = words.indexOf(QLatin1String(" files: "));
    if (files > 0) {
        words = QStringLiteral("файлов — ") + words.left(files) + QStringLiteral(": ") +
                words.mid(files + 8);
    }
    return words;
}

QString failure_text(const jobs::restore_result& result) {
    return qt_text(taskstore::reason_text(result.failure));
}

} // namespace

QString copies_window_title(const std::string& source) {
    return QStringLiteral("Копии «%1»").arg(qt_text(source));
}

QString copy_date_text(const found_copy& copy) {
    // A dated copy's day is in its name; its folder keeps the source's own time, so an undated
    // one is told by when it was made.
    if (copy.day) {
        return QStringLiteral("%1.%2.%3")
            .arg(two(copy.day->day), two(copy.day->month), QString::number(copy.day->year));
    }
    // The journal's time wins when there is one; otherwise the time the entry was put in place
    // stands in. Both come out as "dd.mm.yyyy hh:mm", while a dated copy shows the day alone.
    return copy.made.empty() ? entry_time_text(copy.placed) : moment_text(copy.made);
}

QString copy_size_text(const found_copy& copy) {
    // An empty text keeps "not known yet" apart from a true size of 0 bytes.
    if (!copy.measured) {
        return QString();
    }
    return data_size_text(copy.size);
}

QString data_size_text(std::uintmax_t bytes) {
    return qt_text(taskstore::data_size_text(bytes));
}

QString moment_text(const std::string& time) {
    const QString t = qt_text(time);
    // The pieces below are cut by position and need the 16 characters of "yyyy-mm-dd hh:mm";
    // anything shorter is shown as it came. "2024-03-05 14:07:09" becomes "05.03.2024 14:07", the
    // seconds dropped.
    if (t.size() < 16) {
        return t;
    }
    return t.mid(8, 2) + QLatin1Char('.') + t.mid(5, 2) + QLatin1Char('.') + t.left(4) +
           QLatin1Char(' ') + t.mid(11, 5);
}

// Gives the same shape as moment_text, but from seconds since 1970 taken into local time.
QString entry_time_text(std::int64_t seconds) {
    const platform::local_time at = platform::local_time_at(seconds);
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(two(at.day), two(at.month), QString::number(at.year), two(at.hour), two(at.minute));
}

QString copy_files_text(const found_copy& copy) {
    // The archive test comes first because an archive's `files` is 0 for "not looked into", which
    // must not be shown as a count.
    return copy.archive    ? QStringLiteral("архив")
           : copy.measured ? QString::number(copy.files)
                           : QString();
}

QString last_check_text(const std::string& last_check, platform::platform_profile profile) {
    if (last_check.empty()) {
        return QStringLiteral("не проверялась");
    }
    // The time stands before the tab and the outcome after it. Without a tab the whole string is
    // taken as the time and the detail stays empty, which falls through to the "не проверена"
    // answer at the end.
    const auto tab = last_check.find('\t');
    const QString when = moment_text(last_check.substr(0, tab));
    // The view is taken of `last_check` itself, which outlives it; a view of a temporary substr
    // result would dangle.
    const std::string_view detail = tab == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(last_check).substr(tab + 1);
    constexpr std::string_view differs = "differs: ";
    constexpr std::string_view could_not = "could not check: ";
    if (detail == "same") {
        return when + QStringLiteral(" — совпадает");
    }
    if (detail.starts_with(differs)) {
        // A damaged archive tells its reason; a folder copy the files that differ.
        const jobs::failure_reason why = jobs::reason_of_detail(detail.substr(differs.size()));
        // A kind other than unknown means the words after "differs: " are a failure reason, so the
        // copy is called damaged. With unknown they are read as the list of differing files and go
        // to differences_text.
        if (why.kind != jobs::reason_kind::unknown) {
            return when + QStringLiteral(" — повреждена: ") + qt_text(taskstore::reason_text(why));
        }
        return when + QStringLiteral(" — отличается: ") +
               differences_text(qt_text(std::string(detail.substr(differs.size()))), profile);
    }
    // The prefix is cut off only when present, so a bare detail is still handed whole to
    // reason_of_detail.
    const std::string_view told =
        detail.starts_with(could_not) ? detail.substr(could_not.size()) : detail;
    return when + QStringLiteral(" — не проверена: ") +
           qt_text(taskstore::reason_text(jobs::reason_of_detail(told)));
}

QString replace_question(const QString& folder, const QString& name, const QString& aside) {
    // The three values go into one arg call, which fills the places in a single pass; with chained
    // calls a file name containing "%2" would itself be taken for a place to fill.
    return QStringLiteral("В папке «%1» уже есть «%2».\nЗаменить его восстановленным из копии? "
                          "Он будет переименован в «%3» в той же папке.")
        .arg(folder, name, aside);
}

QString in_place_question(const QString& source, const QString& aside, const QString& copy) {
    return QStringLiteral("Сейчас на месте стоит «%1». Он будет переименован в «%2» в той же "
                          "папке, и на его место будет восстановлено содержимое копии «%3».\n"
                          "Продолжить?")
        .arg(source, aside, copy);
}

QString open_folder_failed_text(const QString& folder) {
    return QStringLiteral("Не удалось открыть папку «%1»: в системе не нашлось программы, "
                          "которая показывает папки.")
        .arg(folder);
}

QString not_seven_zip_text() {
    return QStringLiteral("Этот архив сделан не программой 7-Zip: восстановить или проверить его "
                          "отсюда нельзя, его можно только открыть в папке хранилища.");
}

QString archive_listing_text() {
    return QStringLiteral("Содержимое архива читается…");
}

QString archive_unlisted_text() {
    return QStringLiteral("Содержимое архива прочитать не удалось: он восстанавливается только "
                          "целиком.");
}

QString remote_listing_text() {
    return QStringLiteral("Список копий загружается…");
}

QString remote_listing_failed_text(const jobs::failure_reason& why) {
    return QStringLiteral("Список копий получить не удалось: %1")
        .arg(qt_text(taskstore::reason_text(why)));
}

QString remote_tree_text() {
    return QStringLiteral("Содержимое копии загружается…");
}

QString remote_tree_failed_text(const jobs::failure_reason& why) {
    return QStringLiteral("Содержимое копии прочитать не удалось: %1. Её можно восстановить "
                          "целиком.")
        .arg(qt_text(taskstore::reason_text(why)));
}

QString remote_archive_text() {
    return QStringLiteral("Содержимое архива в удалённом хранилище здесь не показывается: он "
                          "восстанавливается и проверяется только целиком.");
}

// The cases are tested in a fixed order: a restore has only success or failure; a check first asks
// whether it could be carried out, then whether the copy matched, and only then in what way it did
// not.
QString result_text(const jobs::restore_result& result, platform::platform_profile profile) {
    const bool check = result.action == jobs::restore_action::check;
    if (!check) {
        return result.succeeded
                   ? QStringLiteral("Восстановлено: %1").arg(qt_text(result.restored_path))
                   : QStringLiteral("Не восстановлено: %1").arg(failure_text(result));
    }
    if (!result.checked) {
        return QStringLiteral("Проверить не удалось: %1").arg(failure_text(result));
    }
    if (result.succeeded) {
        return QStringLiteral("Копия в порядке: совпадает с источником (%1)")
            .arg(qt_text(result.copy_path));
    }
    // The check was carried out and failed, yet counted no differing file, so the reason in
    // `failure` is what there is to tell.
    if (result.differing == 0) {
        return QStringLiteral("Копия повреждена: %1").arg(failure_text(result));
    }
    QStringList named;
    for (const std::string& path : result.first_differing) {
        named.append(differences_text(qt_text(path), profile));
    }
    // The number is filled in first and the two texts together after it, so a "%" in a path is
    // left as it is. The ellipsis shows that the list is partial: with 5 differing files and 3
    // named, ", …" follows the third.
    return QStringLiteral("Копия отличается от источника: файлов — %1: %2%3")
        .arg(result.differing)
        .arg(named.join(QStringLiteral(", ")),
             static_cast<std::size_t>(result.differing) > result.first_differing.size()
                 ? QStringLiteral(", …")
                 : QString());
}

QString outside_source_text(const QString& typed, const QString& source) {
    return QStringLiteral("Путь «%1» не лежит в источнике «%2»: укажите файл или папку внутри "
                          "него, полным путём или от источника.")
        .arg(typed, source);
}

QString restore_running_text() {
    return QStringLiteral("Восстановление или проверка этого пункта ещё идёт: дождитесь, пока "
                          "оно закончится, и попробуйте снова.");
}

QString versions_window_title(const taskstore::task_item& item, const std::string& inside,
                              platform::platform_profile profile) {
    std::string native = inside;
    std::replace(native.begin(), native.end(), '/', platform::path_separator(profile));
    // An empty `inside` stands for the source itself; otherwise the title joins the source and the
    // path inside it, with exactly the system's separators in the part below the source.
    return QStringLiteral("Версии «%1»")
        .arg(qt_text(native.empty()
                         ? item.source
                         : platform::with_trailing_separator(item.source, profile) + native));
}

QString versions_looking_text() {
    return QStringLiteral("Копии просматриваются…");
}

QString no_versions_text() {
    return QStringLiteral("Ни в одной копии этого нет.");
}

QString version_copies_text(const file_version& version) {
    const QString oldest = copy_date_text(version.oldest);
    const QString newest = copy_date_text(version.newest);
    // The texts are compared, not the copies: two copies dated the same day give one date instead
    // of a range from a day to itself.
    return oldest == newest ? newest : oldest + QStringLiteral(" — ") + newest;
}

// Here the two ends bound a run of copies that lack the entry, not copies that hold it.
QString version_gap_text(const file_version& version) {
    return QStringLiteral("нет в копиях с %1 по %2")
        .arg(copy_date_text(version.oldest), copy_date_text(version.newest));
}

QString search_window_title(const std::string& source) {
    return QStringLiteral("Поиск в копиях «%1»").arg(qt_text(source));
}

QString searching_text() {
    return QStringLiteral("Ищется…");
}

// `whole` false marks a search that was stopped; the count found until then is still told.
QString search_ended_text(std::size_t found, bool whole) {
    const QString count = QStringLiteral("Найдено: %1").arg(found);
    return whole ? count : QStringLiteral("Поиск остановлен. ") + count;
}

QString match_text(const taskstore::task_item& item, const search_match& match,
                   platform::platform_profile profile) {
    // An empty path is how search_copies reports a file item's own file, so the source's full path
    // is shown in its place.
    if (match.inside.empty()) {
        return qt_text(item.source);
    }
    std::string native = match.inside;
    std::replace(native.begin(), native.end(), '/', platform::path_separator(profile));
    // A folder is marked by a trailing separator: where that is a backslash, "docs/old" reads
    // "docs\old\".
    return qt_text(native) +
           (match.folder ? QChar::fromLatin1(platform::path_separator(profile)) : QString());
}

QString open_failed_text(const QString& path) {
    return QStringLiteral("Не удалось открыть «%1».").arg(path);
}

QString comparing_text() {
    return QStringLiteral("Сравнивается…");
}

// The order matters: with no comparison there is nothing to look into, and a current file that is
// missing must be told before the result of comparing is read. Changed lines are promised below
// only when `changes` holds some; files can differ without any being listed.
QString comparison_text(const std::optional<file_comparison>& compared) {
    if (!compared) {
        return QStringLiteral("Файл в копии не читается.");
    }
    if (compared->now_missing) {
        return QStringLiteral("Сейчас этого файла нет.");
    }
    if (compared->result.equal) {
        return QStringLiteral("Совпадает с текущим файлом.");
    }
    return compared->result.changes.empty() ? QStringLiteral("Отличается от текущего файла.")
                                            : QStringLiteral("Отличается от текущего файла: "
                                                             "изменённые строки ниже.");
}

} // namespace telmaris::config
