/*
 * Turns a stored failure into one Russian sentence. reason_text chooses by the reason's kind: a
 * kind with several wordings goes to a helper of its own, and a kind that stems from a system
 * error sets cause_words in parentheses after its main statement. The details come from the
 * reason's named text fields, so the keys read here must match the keys the reason was stored
 * with. Nothing is kept between calls; the sentence depends on the reason alone.
 */
#include "taskstore/reason_text.h"

namespace telmaris::taskstore {
namespace {

using jobs::reason_kind;

// Guillemets set a path or name off from the words around it. The result is never empty, since an
// empty text still gives "«»", so a test for a missing field has to look at the raw field.
std::string quoted(const std::string& text) {
    return "«" + text + "»";
}

// What a system error was, as the user can act on it.
std::string cause_words(const jobs::failure_reason& reason) {
    // A known cause wins over the error text: when both are stored, only the cause's words are
    // given. The cause is held as a string so that the comparisons below are by content.
    const std::string cause = reason.field("cause");
    if (cause == jobs::cause_no_access) {
        return "нет прав на запись или защита от записи";
    }
    if (cause == jobs::cause_read_only) {
        return "диск защищён от записи";
    }
    if (cause == jobs::cause_no_room) {
        return "на диске нет места";
    }
    if (cause == jobs::cause_exists) {
        return "такое имя уже занято";
    }
    // Reached when the cause is none of the four above, an empty one included. An error of "I/O
    // error" gives "ошибка системы: I/O error"; with no error text the colon goes too.
    const std::string error = reason.field("error");
    return error.empty() ? "ошибка системы" : "ошибка системы: " + error;
}

// The subject of the sentence is the path that lies inside the other. With copy /data, source
// /data/docs and way "around", it begins "путь «/data/docs» лежит внутри копии «/data»", and the
// shared ending follows.
std::string overlap_text(const jobs::failure_reason& reason) {
    const std::string copy = quoted(reason.field("copy"));
    const std::string source = quoted(reason.field("source"));
    const std::string way = reason.field("way");
    // Brings its own leading space and dash, so the sentences below append it directly after a
    // closing guillemet.
    const std::string why = " — копия заменила бы сами сохраняемые данные";
    if (way == "same") {
        return "копия " + copy + " совпадает с самим путём " + source + why;
    }
    if (way == "around") {
        return "путь " + source + " лежит внутри копии " + copy + why;
    }
    // Any way other than "same" and "around" is told as the copy lying inside the source. A new
    // value of way therefore needs its own test above this line.
    return "копия " + copy + " лежит внутри самого пути " + source + why;
}

// Gives each known cause a full sentence about the store's folder, where other kinds put
// cause_words in parentheses. A cause added to cause_words still gets a correct sentence here
// through the last return.
std::string staging_text(const jobs::failure_reason& reason) {
    const std::string folder = quoted(reason.field("folder"));
    const std::string cause = reason.field("cause");
    if (cause == jobs::cause_no_access) {
        return "в папку хранилища " + folder +
               " нельзя записывать: она защищена от записи или у пользователя нет прав";
    }
    if (cause == jobs::cause_read_only) {
        return "папка хранилища " + folder + " находится на диске, защищённом от записи";
    }
    if (cause == jobs::cause_no_room) {
        return "на диске папки хранилища " + folder + " нет места";
    }
    // The temporary folder is named only here and in the last return; for the causes above, the
    // trouble lies with the store's folder or its disk.
    if (cause == jobs::cause_exists) {
        return "в папке хранилища " + folder + " уже есть временная папка этого копирования " +
               quoted(reason.field("staging"));
    }
    // The four known causes have returned by now, so cause_words comes down to its system error
    // wording: an error of "I/O error" closes the sentence with "(ошибка системы: I/O error)".
    return "в папке хранилища " + folder + " не удалось создать временную папку " +
           quoted(reason.field("staging")) + " (" + cause_words(reason) + ")";
}

// Program "tar", status "2" and line "disk full" give "программа «tar» завершилась с ошибкой (код
// 2): disk full".
std::string command_failed_text(const jobs::failure_reason& reason) {
    std::string text = "программа " + quoted(reason.field("program")) +
                       " завершилась с ошибкой (код " + reason.field("status") + ")";
    // The line is handed on as stored, neither quoted nor translated. When it is empty the
    // sentence ends at the code, with no dangling colon.
    const std::string line = reason.field("line");
    return line.empty() ? text : text + ": " + line;
}

// The count is compared as text, so exactly "0" selects the first sentence. A count of "2" gives
// "архиватор оставил файлов: 2, а не один архив"; with the number after a colon, the noun need not
// agree with it.
std::string archive_missing_text(const jobs::failure_reason& reason) {
    const std::string count = reason.field("count");
    if (count == "0") {
        return "архиватор не создал архив";
    }
    return "архиватор оставил файлов: " + count + ", а не один архив";
}

// Tells three cases apart: a path in the source data, a copy path whose source file is known, and
// a copy path alone. The order matters, as the first is chosen by "which" even when "source" is
// filled in.
std::string path_too_long_text(const jobs::failure_reason& reason) {
    // The common ending of the first and last sentences, to be put right after the length. Length
    // "300" and limit "259" give "300 знаков, а Windows допускает не больше 259: " and then the
    // quoted path.
    const std::string rest = " знаков, а Windows допускает не больше " + reason.field("limit") +
                             ": " + quoted(reason.field("path"));
    if (reason.field("which") == "source") {
        return "путь в сохраняемых данных длиной " + reason.field("length") + rest;
    }
    // The copy's own path runs through a staging folder the user never sees: their file is told.
    if (const std::string source = reason.field("source"); !source.empty()) {
        // Does not use the shared ending, because that would add the copy's path. The limit is
        // therefore worded again here, and a change to one wording has to be made in both.
        return quoted(source) + " не поместится в копию: путь в копии был бы длиной " +
               reason.field("length") + " знаков, а Windows допускает не больше " +
               reason.field("limit");
    }
    // With no source file to name, the copy's own path is shown after all, through the shared
    // ending.
    return "путь в копии был бы длиной " + reason.field("length") + rest;
}

// Status here is the exit code of the check of the archive, not of the program that made it. As
// with a failed command, the output line follows a colon only when there is one.
std::string archive_damaged_text(const jobs::failure_reason& reason) {
    const std::string text = "архив " + quoted(reason.field("archive")) +
                             " повреждён (проверка завершилась с кодом " + reason.field("status") +
                             ")";
    const std::string line = reason.field("line");
    return line.empty() ? text : text + ": " + line;
}

// The stored English is shown behind a note that it is English, so the user still has something to
// search for or pass on. With no English either, the sentence says only that the reason is
// unknown.
std::string unknown_text(const jobs::failure_reason& reason) {
    if (reason.english.empty()) {
        return "причина неизвестна";
    }
    return "подробности (по-английски): " + reason.english;
}

} // namespace

// The sentences begin in lower case and their own words end without a full stop, which lets a
// caller set them after other text.
std::string reason_text(const jobs::failure_reason& reason) {
    // Quotes a field for use inside a sentence. Numbers, the drive and program output are read
    // through reason.field instead, to stay bare, and so are fields tested for being empty.
    const auto field = [&](const char* key) { return quoted(reason.field(key)); };
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a kind added without a sentence. At run time such a kind leaves the switch and gets the
    // words for an unknown reason.
    switch (reason.kind) {
    case reason_kind::copy_overlaps_source:
        return overlap_text(reason);
    case reason_kind::destination_missing:
        return "папки хранилища " + field("folder") + " не существует";
    case reason_kind::destination_not_folder:
        return "хранилище " + field("folder") + " — не папка";
    case reason_kind::destination_unopenable:
        return "папку хранилища " + field("folder") + " не удаётся открыть (" +
               cause_words(reason) + ")";
    case reason_kind::staging_refused:
        return staging_text(reason);
    case reason_kind::staging_unopenable:
        return "временную папку копирования " + field("staging") + " не удаётся открыть (" +
               cause_words(reason) + ")";
    case reason_kind::path_too_long:
        return path_too_long_text(reason);
    case reason_kind::command_not_started:
        return "не удалось запустить программу " + field("program") + " (" + cause_words(reason) +
               ")";
    case reason_kind::command_failed:
        return command_failed_text(reason);
    case reason_kind::command_hung:
        return "программа " + field("program") + " не подавала признаков работы " +
               reason.field("seconds") + " с и была остановлена";
    case reason_kind::copy_incomplete:
        return "в копии нет части файлов, которые можно прочитать";
    case reason_kind::entry_not_copied:
        return field("path") + " не удалось скопировать (" + cause_words(reason) + ")";
    case reason_kind::archive_missing:
        return archive_missing_text(reason);
    case reason_kind::archive_not_file:
        return "архиватор оставил вместо архива не файл";
    case reason_kind::not_flushed:
        return "копию не удалось записать на диск (" + cause_words(reason) + ")";
    case reason_kind::note_unwritable:
        return "не удалось записать служебный файл копирования в папку " + field("folder");
    case reason_kind::rename_failed:
        return "копии не удалось дать имя " + field("name") + " (" + cause_words(reason) + ")";
    case reason_kind::name_not_plain:
        return "имя копии " + field("name") + " — не простое имя файла";
    case reason_kind::path_not_in_destination:
        return "копия " + field("path") + " не лежит прямо в папке хранилища " + field("folder");
    case reason_kind::runner_missing:
        return "нет программы копирования " + field("program");
    case reason_kind::runner_not_executable:
        return "программу копирования " + field("program") + " нельзя запустить: это не программа";
    // The parentheses are added only when an error text was stored. The test reads the raw field,
    // as the quoted form is never empty.
    case reason_kind::runner_not_started:
        return "не удалось запустить программу копирования " + field("program") +
               (reason.field("error").empty() ? std::string() : " (" + cause_words(reason) + ")");
    case reason_kind::runner_stopped:
        return "программа копирования остановилась, не закончив копию";
    case reason_kind::description_unwritable:
        return "не удалось записать описание копирования в папку " + field("folder");
    case reason_kind::description_unreadable:
        return "описание копирования не удаётся прочитать";
    case reason_kind::source_not_absolute:
        return "путь " + field("source") + " не полный: он должен начинаться от корня диска";
    case reason_kind::destination_not_absolute:
        return "папка хранилища " + field("folder") +
               " указана не полностью: путь должен начинаться от корня диска";
    case reason_kind::copy_path_busy:
        return "в " + field("path") + " сейчас пишет другое копирование";
    // Item and destination stand unquoted as numbers: "2" and "1" give "копия пункта 2, хранилища
    // №1" after the quoted path.
    case reason_kind::copy_path_recorded:
        return field("path") + " — копия пункта " + reason.field("item") + ", хранилища №" +
               reason.field("destination");
    case reason_kind::copy_running:
        return "пункт уже копируется в " + field("folder");
    // The copy itself exists; what failed is its entry in the list. Lack of room is the one cause
    // told here, and for any other the sentence ends at the list's name.
    case reason_kind::not_recorded:
        return "копия сделана, но не внесена в список копий " + field("ledger") +
               (reason.field("cause") == jobs::cause_no_room ? ": в папке программы нет места"
                                                             : std::string());
    case reason_kind::restore_target_exists:
        return field("path") + " уже есть, а заменять его не выбрано";
    case reason_kind::target_folder_missing:
        return "папки " + field("folder") + ", в которую восстанавливается копия, не существует";
    case reason_kind::source_not_set_aside:
        return "источник " + field("path") + " не удалось переименовать в " + field("name") +
               ", чтобы отложить его";
    case reason_kind::target_not_replaceable:
        return field("path") + " не удаётся заменить";
    case reason_kind::target_appeared:
        return field("path") +
               " появился, пока шло восстановление, или на это место нельзя записать";
    case reason_kind::nothing_restored:
        return "ничего не восстановлено: " + field("path") + " не был создан";
    case reason_kind::archive_damaged:
        return archive_damaged_text(reason);
    case reason_kind::copy_not_compared:
        return "копию не удалось сравнить с источником: " + field("path") + " не читается (" +
               cause_words(reason) + ")";
    case reason_kind::restore_stopped:
        return "программа копирования остановилась, не закончив восстановление";
    // The text spells out the accepted form, so it must change along with the check that yields
    // this kind.
    case reason_kind::remote_not_valid:
        return "удалённое хранилище " + field("folder") +
               " записано неверно: нужно rclone:<хранилище>:<путь>, имя хранилища не с «-» и не из "
               "одной буквы";
    // The option is written out literally in this text. It must stay the same as rclone_key, or
    // the user would be told to add a line that is not read.
    case reason_kind::rclone_missing:
        return "программа rclone не найдена: " + field("program") +
               "; установите её (в Windows достаточно положить rclone.exe рядом с Config.exe) или "
               "укажите путь к ней строкой rclone=<путь> в options.ini";
    case reason_kind::remote_unreachable:
        return "удалённое хранилище " + field("remote") +
               " не отвечает: нет сети или сервер выключен";
    case reason_kind::remote_login_refused:
        return "удалённое хранилище " + field("remote") +
               " не пустило: неверный пароль или ключ в настройке rclone";
    case reason_kind::remote_no_room:
        return "в удалённом хранилище " + field("remote") + " нет места";
    case reason_kind::remote_password_asked:
        return "rclone просит ввести пароль для " + field("remote") +
               ": сохраните его в настройке rclone (rclone config)";
    // The program's own line is added after a colon when there is one, tested on the raw field as
    // above.
    case reason_kind::remote_failed:
        return "rclone не смог сделать копию в " + field("remote") +
               (reason.field("line").empty() ? std::string() : ": " + reason.field("line"));
    case reason_kind::remote_check_failed:
        return "копия в " + field("remote") + " не совпала с сохраняемыми данными";
    case reason_kind::source_missing:
        return "источник не найден: " + field("source");
    case reason_kind::archiver_missing:
        return "архиватор не найден: " + field("program");
    case reason_kind::drive_missing:
        return "диск " + reason.field("drive") + " не подключён: папка " + field("folder") +
               " недоступна";
    // Shares the ending after the switch with values that match no label.
    case reason_kind::unknown:
        break;
    }
    return unknown_text(reason);
}

} // namespace telmaris::taskstore
