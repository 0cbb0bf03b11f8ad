/*
 * Turns what the editor's checks, saves and copy runs found into the Russian sentences the window
 * shows. The functions keep no state: each builds its text from its arguments alone, and text that
 * comes as std::string passes through qt_text on the way. Messages about several findings give
 * each its own line, joined without a trailing line break, and most end with what follows for the
 * save. Items are named by number and path, so `sources` has to hold the items' paths in item
 * order.
 */
#include "config/form1_texts.h"

#include "config/control_values.h"
#include "taskstore/reason_text.h"

#include <QStringList>

namespace telmaris::config {
namespace {

// Items count from 1 and the vector from 0, so item 1 reads sources[0]. Index 0 becomes -1 and
// wraps to a huge size_t, so it fails the bounds check just as an index past the end does, and the
// item shows as its number with empty quotes.
QString item_name(int index, const std::vector<std::string>& sources) {
    const auto at = static_cast<std::size_t>(index - 1);
    const QString source = at < sources.size() ? qt_text(sources[at]) : QString();
    return QStringLiteral("%1 «%2»").arg(index).arg(source);
}

QString field_caption(text_field field) {
    switch (field) {
    case text_field::source:
        return QStringLiteral("путь");
    case text_field::destination1:
        return QStringLiteral("хранилище №1");
    case text_field::destination2:
        return QStringLiteral("хранилище №2");
    case text_field::archiver1:
        return QStringLiteral("архиватор хранилища №1");
    case text_field::archiver2:
        return QStringLiteral("архиватор хранилища №2");
    case text_field::run_date:
        return QStringLiteral("дата «начиная с»");
    case text_field::run_time:
        return QStringLiteral("время запуска");
    }
    // Reached only by a value outside the cases above, which gives an empty caption. A new
    // text_field needs its own case.
    return {};
}

// One line per destination: `line` takes its number, its folder and the reason.
QString per_destination(const QString& line, const std::vector<failed_copy>& copies) {
    // With no copies the result is an empty string.
    QStringList lines;
    for (const failed_copy& copy : copies) {
        // The number goes in first, then the folder and the reason in one call. That call fills
        // both places in a single pass, so a folder whose name contains "%3" is shown as it is
        // instead of receiving the reason.
        lines.append(line.arg(copy.destination)
                         .arg(qt_text(copy.path), qt_text(taskstore::reason_text(copy.reason))));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString window_title() {
    return QStringLiteral("Telmaris-конфигуратор  v1.2");
}

QString no_items_text() {
    return QStringLiteral("Нет заданий");
}

QString mode_lock_text() {
    return QStringLiteral("Режим меняется, пока в задании не больше одного пункта");
}

// The 30 is part of the sentence and is not taken from a constant, so a change of the limit has to
// be repeated here.
QString full_task_text() {
    return QStringLiteral("В задании уже 30 путей: больше добавить нельзя");
}

QString delete_question(const QString& source) {
    return QStringLiteral("Удалить путь «%1» из задания?").arg(source);
}

QString unsaved_question() {
    return QStringLiteral("Задание изменено. Сохранить изменения?");
}

// `on` is the state that was asked for, not the present one: true means the entry file could not
// be written, false that it could not be removed.
QString login_start_failed_text(bool on, const QString& entry) {
    return on ? QStringLiteral("Не удалось включить запуск монитора при входе в систему: "
                               "не записан файл «%1».")
                    .arg(entry)
              : QStringLiteral("Не удалось отключить запуск монитора при входе в систему: "
                               "не удалён файл «%1».")
                    .arg(entry);
}

QString start_menu_elsewhere_text(bool windows, const QString& old_folder, const QString& folder) {
    // The brackets matter: + binds tighter than ?:, so without them the rest of the sentence would
    // be joined to the second choice alone. arg fills only the second part, before the two are
    // joined.
    return (windows ? QStringLiteral("Ярлыки Telmaris в меню «Пуск»")
                    : QStringLiteral("Значки Telmaris в меню программ")) +
           QStringLiteral(" запускают программы из другой папки:\n«%1»\n"
                          "Указать в них эту папку?\n«%2»")
               .arg(old_folder, folder);
}

QString start_menu_failed_text(bool windows, const QString& menu_folder) {
    // The brackets let arg fill whichever sentence was chosen; without them the Windows one would
    // keep its bare %1.
    return (windows ? QStringLiteral("Не удалось изменить ярлыки в папке «%1».")
                    : QStringLiteral("Не удалось изменить значки в папке «%1»."))
        .arg(menu_folder);
}

QString bring_task_text(const QString& old_folder) {
    // The text promises that the old folder keeps its task, so what runs on a yes must copy and
    // not move.
    return QStringLiteral("В этой папке нет задания, а в папке «%1» оно есть.\n"
                          "Скопировать задание сюда? В той папке оно останется как было.")
        .arg(old_folder);
}

QString bring_task_failed_text(const QString& old_folder) {
    return QStringLiteral("Не удалось скопировать все файлы задания из папки «%1».")
        .arg(old_folder);
}

// The words here and in run_time_hint describe what the checks in show_schedule_validity accept,
// and have to change with them.
QString run_date_hint() {
    return QStringLiteral("Дата первого запуска: дд.мм.гггг, существующий день");
}

QString run_time_hint() {
    return QStringLiteral("Время запуска: чч:мм, часы от 00 до 23, минуты от 00 до 59");
}

// To be called only with problems found: the closing lines are added even to an empty list and
// would then report a refused save.
QString schedule_problems_text(const std::vector<schedule_problem>& problems,
                               const std::vector<std::string>& sources) {
    QStringList lines;
    for (const schedule_problem& problem : problems) {
        // Whatever is not run_date is worded as the time, so a third schedule_field would need a
        // choice of its own.
        const QString field = problem.field == schedule_field::run_date
                                  ? QStringLiteral("дата «начиная с» (дд.мм.гггг)")
                                  : QStringLiteral("время запуска (чч:мм)");
        lines.append(QStringLiteral("Пункт %1: неверно указано поле %2.")
                         .arg(item_name(problem.item, sources), field));
    }
    lines.append(QStringLiteral("По расписанию такой пункт не выполнится никогда. "
                                "Задание не сохранено."));
    return lines.join(QLatin1Char('\n'));
}

QString copies_into_sources_text(const std::vector<copy_into_source>& found,
                                 const std::vector<std::string>& sources) {
    QStringList lines;
    for (const copy_into_source& copy : found) {
        // Only "same" and "around" are compared; any other value is worded as a copy lying inside
        // the path.
        const QString way = copy.way == "same" ? QStringLiteral("совпадает с самим путём")
                            : copy.way == "around" ? QStringLiteral("содержит сам путь")
                                                   : QStringLiteral("лежит внутри самого пути");
        lines.append(QStringLiteral("Пункт %1: копия в хранилище №%2 (%3) %4.")
                         .arg(item_name(copy.item, sources))
                         .arg(copy.destination)
                         .arg(qt_text(copy.copy_path), way));
    }
    lines.append(QStringLiteral("Такая копия заменила бы сами сохраняемые данные. "
                                "Задание не сохранено."));
    return lines.join(QLatin1Char('\n'));
}

QString missing_programs_text(const std::vector<missing_program>& found,
                              const std::vector<std::string>& sources) {
    // The task is already saved when this is shown, so the text opens by saying so, unlike the
    // refusals.
    QStringList lines{QStringLiteral("Задание сохранено, но:")};
    for (const missing_program& missing : found) {
        lines.append(
            QStringLiteral("Пункт %1, хранилище №%2: %3 не найден: «%4».")
                .arg(item_name(missing.item, sources))
                .arg(missing.destination)
                .arg(missing.rclone ? QStringLiteral("rclone") : QStringLiteral("архиватор"),
                     qt_text(missing.program)));
    }
    lines.append(QStringLiteral("Пока программы нет, эта копия не будет сделана. Если она на "
                                "диске, который подключается позже, ничего менять не нужно."));
    return lines.join(QLatin1Char('\n'));
}

QString unwritable_texts_text(const std::vector<unwritable_text>& found,
                              const std::vector<std::string>& sources) {
    QStringList lines;
    for (const unwritable_text& text : found) {
        // All three texts go in with one call, so a path containing "%2" or "%3" stays as typed.
        // The caption is the short one of field_caption, without the format that
        // schedule_problems_text adds.
        lines.append(QStringLiteral("Пункт %1: в поле «%2» знак «%3» не может быть записан в "
                                    "кодировке системы.")
                         .arg(item_name(text.item, sources), field_caption(text.field),
                              qt_text(text.character)));
    }
    lines.append(QStringLiteral("Замените его или выберите другой путь. Задание не сохранено."));
    return lines.join(QLatin1Char('\n'));
}

QString unreadable_rules_text(const std::vector<unreadable_rule>& found,
                              const std::vector<std::string>& sources) {
    QStringList lines;
    for (const unreadable_rule& rule : found) {
        QString why;
        // There is no default: a fault without a case would leave `why` empty, and the line would
        // end with nothing after its colon.
        switch (rule.refusal.fault) {
        case taskstore::rule_fault::unclosed_bracket:
            why = QStringLiteral("у «[» нет закрывающей «]»");
            break;
        case taskstore::rule_fault::empty_pattern:
            why = QStringLiteral("в нём нет имени, которое искать");
            break;
        case taskstore::rule_fault::holds_bar:
            why = QStringLiteral("знак «|» в правилах не допускается");
            break;
        }
        lines.append(QStringLiteral("Пункт %1: правило %2 «%3» не читается: %4.")
                         .arg(item_name(rule.item, sources))
                         .arg(rule.refusal.line)
                         .arg(qt_text(rule.refusal.text), why));
    }
    lines.append(QStringLiteral("Исправьте или удалите его. Задание не сохранено."));
    return lines.join(QLatin1Char('\n'));
}

// A clash does not forbid the save. The text therefore ends in a question, and suits a dialog that
// can be answered yes or no.
QString copy_path_clashes_text(const std::vector<copy_path_clash>& clashes,
                               const std::vector<std::string>& sources) {
    QStringList lines;
    for (const copy_path_clash& clash : clashes) {
        lines.append(QStringLiteral("Пункты %1 и %2 сохраняют копии в одно место: %3")
                         .arg(item_name(clash.first, sources), item_name(clash.second, sources),
                              qt_text(clash.copy_path)));
    }
    lines.append(QStringLiteral("Копия одного пункта затрёт копию другого, а удаление старых "
                                "копий одного удалит копии другого."));
    lines.append(QStringLiteral("Сохранить задание всё равно?"));
    return lines.join(QLatin1Char('\n'));
}

QString save_failed_text(const std::vector<std::string>& files) {
    QStringList names;
    for (const std::string& file : files) {
        names.append(qt_text(file));
    }
    // Exactly one file takes the singular. Two files, a and b, give the plural lead followed by
    // "a, b" on the same line.
    const QString lead = files.size() == 1 ? QStringLiteral("Не удалось сохранить файл: ")
                                           : QStringLiteral("Не удалось сохранить файлы: ");
    return lead + names.join(QStringLiteral(", "));
}

QString not_started_text(const std::vector<failed_copy>& copies) {
    // The places must keep the order per_destination fills: %1 the number, %2 the folder, %3 the
    // reason.
    return per_destination(QStringLiteral("Не удалось начать копирование в хранилище №%1 «%2»: %3"),
                           copies);
}

QString already_copying_text(const std::vector<failed_copy>& copies) {
    // Built here and not by per_destination, because this line has no place for a reason.
    QStringList lines;
    for (const failed_copy& copy : copies) {
        lines.append(QStringLiteral("Пункт уже копируется в хранилище №%1 «%2»: второе "
                                    "копирование не начато")
                         .arg(copy.destination)
                         .arg(qt_text(copy.path)));
    }
    return lines.join(QLatin1Char('\n'));
}

QString copy_failed_text(const std::vector<failed_copy>& copies) {
    return per_destination(QStringLiteral("Копирование в хранилище №%1 «%2» не удалось: %3"),
                           copies);
}

} // namespace telmaris::config
