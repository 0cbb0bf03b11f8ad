#include "taskstore/reason_text.h"

#include <gtest/gtest.h>
#include <set>

namespace telmaris::taskstore {
namespace {

using jobs::failure_reason;
using jobs::reason_kind;

struct reason_case {
    failure_reason reason;
    const char* russian;
};

// Every kind the programs write, with fields as their writers give them; paths stay as written,
// Cyrillic and backslashes included.
const reason_case cases[] = {
    {{reason_kind::copy_overlaps_source,
      {{"copy", "/д/Docs"}, {"source", "/д/Docs"}, {"way", "same"}},
      "English"},
     "копия «/д/Docs» совпадает с самим путём «/д/Docs» — копия заменила бы сами сохраняемые "
     "данные"},
    {{reason_kind::copy_overlaps_source,
      {{"copy", "/d/Docs/Docs"}, {"source", "/d/Docs"}, {"way", "inside"}},
      "English"},
     "копия «/d/Docs/Docs» лежит внутри самого пути «/d/Docs» — копия заменила бы сами "
     "сохраняемые данные"},
    {{reason_kind::copy_overlaps_source,
      {{"copy", "/d"}, {"source", "/d/x"}, {"way", "around"}},
      "English"},
     "путь «/d/x» лежит внутри копии «/d» — копия заменила бы сами сохраняемые данные"},
    {{reason_kind::destination_missing, {{"folder", "/mnt/Копии"}}, "English"},
     "папки хранилища «/mnt/Копии» не существует"},
    {{reason_kind::destination_not_folder, {{"folder", "/mnt/file"}}, "English"},
     "хранилище «/mnt/file» — не папка"},
    {{reason_kind::destination_unopenable,
      {{"folder", "/root/b"}, {"cause", "no-access"}, {"error", "Permission denied"}},
      "English"},
     "папку хранилища «/root/b» не удаётся открыть (нет прав на запись или защита от записи)"},
    {{reason_kind::staging_refused,
      {{"folder", "/b"}, {"staging", ".s"}, {"cause", "no-access"}, {"error", "Permission denied"}},
      "English"},
     "в папку хранилища «/b» нельзя записывать: она защищена от записи или у пользователя нет "
     "прав"},
    {{reason_kind::staging_refused, {{"folder", "/b"}, {"cause", "read-only"}}, "English"},
     "папка хранилища «/b» находится на диске, защищённом от записи"},
    {{reason_kind::staging_refused, {{"folder", "E:\\"}, {"cause", "no-room"}}, "English"},
     "на диске папки хранилища «E:\\» нет места"},
    {{reason_kind::staging_refused,
      {{"folder", "E:\\"}, {"staging", ".tu-1"}, {"cause", "exists"}},
      "English"},
     "в папке хранилища «E:\\» уже есть временная папка этого копирования «.tu-1»"},
    {{reason_kind::staging_refused,
      {{"folder", "/b"}, {"staging", ".s"}, {"cause", "other"}, {"error", "Too many links"}},
      "English"},
     "в папке хранилища «/b» не удалось создать временную папку «.s» (ошибка системы: Too many "
     "links)"},
    {{reason_kind::staging_unopenable,
      {{"staging", ".s"}, {"error", "Bad file descriptor"}},
      "English"},
     "временную папку копирования «.s» не удаётся открыть (ошибка системы: Bad file descriptor)"},
    {{reason_kind::path_too_long,
      {{"which", "source"}, {"path", "C:\\d\\x"}, {"length", "300"}, {"limit", "259"}},
      "English"},
     "путь в сохраняемых данных длиной 300 знаков, а Windows допускает не больше 259: «C:\\d\\x»"},
    {{reason_kind::path_too_long,
      {{"which", "copy"}, {"path", "E:\\d\\x"}, {"length", "270"}, {"limit", "259"}},
      "English"},
     "путь в копии был бы длиной 270 знаков, а Windows допускает не больше 259: «E:\\d\\x»"},
    {{reason_kind::path_too_long,
      {{"which", "copy"},
       {"path", "E:\\d\\.tu-ef7b2dc3\\Фото\\x.jpg"},
       {"length", "270"},
       {"limit", "259"},
       {"source", "C:\\Фото\\x.jpg"}},
      "English"},
     "«C:\\Фото\\x.jpg» не поместится в копию: путь в копии был бы длиной 270 знаков, а Windows "
     "допускает не больше 259"},
    {{reason_kind::command_not_started,
      {{"program", "/usr/bin/7zz"}, {"error", "No such file or directory"}},
      "English"},
     "не удалось запустить программу «/usr/bin/7zz» (ошибка системы: No such file or directory)"},
    {{reason_kind::command_failed,
      {{"program", "cp"}, {"status", "1"}, {"line", "cp: cannot create '/b/д': No space"}},
      "English"},
     "программа «cp» завершилась с ошибкой (код 1): cp: cannot create '/b/д': No space"},
    {{reason_kind::command_failed, {{"program", "7zz"}, {"status", "2"}, {"line", ""}}, "English"},
     "программа «7zz» завершилась с ошибкой (код 2)"},
    {{reason_kind::command_hung, {{"program", "xcopy"}, {"seconds", "600"}}, "English"},
     "программа «xcopy» не подавала признаков работы 600 с и была остановлена"},
    {{reason_kind::entry_not_copied,
      {{"path", "D:\\docs\\big.bin"}, {"cause", "no-room"}, {"error", "error 112"}},
      "English"},
     "«D:\\docs\\big.bin» не удалось скопировать (на диске нет места)"},
    {{reason_kind::copy_incomplete, {{"program", "xcopy"}}, "English"},
     "в копии нет части файлов, которые можно прочитать"},
    {{reason_kind::archive_missing, {{"count", "0"}}, "English"}, "архиватор не создал архив"},
    {{reason_kind::archive_missing, {{"count", "3"}}, "English"},
     "архиватор оставил файлов: 3, а не один архив"},
    {{reason_kind::archive_not_file, {}, "English"}, "архиватор оставил вместо архива не файл"},
    {{reason_kind::not_flushed,
      {{"cause", "no-room"}, {"error", "No space left on device"}},
      "English"},
     "копию не удалось записать на диск (на диске нет места)"},
    {{reason_kind::not_flushed, {{"cause", "other"}, {"error", "Input/output error"}}, "English"},
     "копию не удалось записать на диск (ошибка системы: Input/output error)"},
    {{reason_kind::note_unwritable, {{"folder", "/opt/t/jobs"}}, "English"},
     "не удалось записать служебный файл копирования в папку «/opt/t/jobs»"},
    {{reason_kind::rename_failed,
      {{"name", "Docs"}, {"cause", "no-access"}, {"error", "x"}},
      "English"},
     "копии не удалось дать имя «Docs» (нет прав на запись или защита от записи)"},
    {{reason_kind::name_not_plain, {{"name", "../x"}}, "English"},
     "имя копии «../x» — не простое имя файла"},
    {{reason_kind::path_not_in_destination, {{"path", "/etc/x"}, {"folder", "/b"}}, "English"},
     "копия «/etc/x» не лежит прямо в папке хранилища «/b»"},
    {{reason_kind::runner_missing, {{"program", "/opt/t/job_runner"}}, "English"},
     "нет программы копирования «/opt/t/job_runner»"},
    {{reason_kind::runner_not_executable, {{"program", "/opt/t/job_runner"}}, "English"},
     "программу копирования «/opt/t/job_runner» нельзя запустить: это не программа"},
    {{reason_kind::runner_not_started, {{"program", "/opt/t/job_runner"}}, "English"},
     "не удалось запустить программу копирования «/opt/t/job_runner»"},
    {{reason_kind::runner_not_started,
      {{"program", "/opt/t/job_runner"}, {"error", "no process to be had"}},
      "English"},
     "не удалось запустить программу копирования «/opt/t/job_runner» (ошибка системы: no "
     "process to be had)"},
    {{reason_kind::runner_stopped, {}, "English"},
     "программа копирования остановилась, не закончив копию"},
    {{reason_kind::description_unwritable, {{"folder", "/opt/t/jobs"}}, "English"},
     "не удалось записать описание копирования в папку «/opt/t/jobs»"},
    {{reason_kind::description_unreadable, {}, "English"},
     "описание копирования не удаётся прочитать"},
    {{reason_kind::source_not_absolute, {{"source", "-sdel"}}, "English"},
     "путь «-sdel» не полный: он должен начинаться от корня диска"},
    {{reason_kind::destination_not_absolute, {{"folder", "Backup"}}, "English"},
     "папка хранилища «Backup» указана не полностью: путь должен начинаться от корня диска"},
    {{reason_kind::copy_path_busy, {{"path", "/b/Docs"}}, "English"},
     "в «/b/Docs» сейчас пишет другое копирование"},
    {{reason_kind::copy_path_recorded,
      {{"path", "/b/Docs"}, {"item", "3"}, {"destination", "2"}},
      "English"},
     "«/b/Docs» — копия пункта 3, хранилища №2"},
    {{reason_kind::copy_running, {{"folder", "/b"}}, "English"}, "пункт уже копируется в «/b»"},
    {{reason_kind::not_recorded,
      {{"ledger", "/opt/t/past_copys.ini"}, {"cause", "no-room"}},
      "English"},
     "копия сделана, но не внесена в список копий «/opt/t/past_copys.ini»: в папке программы нет "
     "места"},
    {{reason_kind::not_recorded,
      {{"ledger", "/opt/t/past_copys.ini"}, {"cause", "other"}},
      "English"},
     "копия сделана, но не внесена в список копий «/opt/t/past_copys.ini»"},
    {{reason_kind::restore_target_exists, {{"path", "/д/chosen/src"}}, "English"},
     "«/д/chosen/src» уже есть, а заменять его не выбрано"},
    {{reason_kind::target_folder_missing, {{"folder", "/д/chosen"}}, "English"},
     "папки «/д/chosen», в которую восстанавливается копия, не существует"},
    {{reason_kind::source_not_set_aside,
      {{"path", "/d/src"}, {"name", "src.перед-восстановлением-24.12.2026 10-00"}},
      "English"},
     "источник «/d/src» не удалось переименовать в «src.перед-восстановлением-24.12.2026 10-00», "
     "чтобы отложить его"},
    {{reason_kind::target_not_replaceable, {{"path", "C:\\d\\src"}}, "English"},
     "«C:\\d\\src» не удаётся заменить"},
    {{reason_kind::target_appeared, {{"path", "/d/src"}}, "English"},
     "«/d/src» появился, пока шло восстановление, или на это место нельзя записать"},
    {{reason_kind::nothing_restored, {{"path", "/d/.tu-1-r/src"}}, "English"},
     "ничего не восстановлено: «/d/.tu-1-r/src» не был создан"},
    {{reason_kind::archive_damaged,
      {{"archive", "/b/src.7z"}, {"status", "2"}, {"line", "ERROR: Data Error : src/a.txt"}},
      "English"},
     "архив «/b/src.7z» повреждён (проверка завершилась с кодом 2): ERROR: Data Error : src/a.txt"},
    {{reason_kind::archive_damaged,
      {{"archive", "/b/src.7z"}, {"status", "2"}, {"line", ""}},
      "English"},
     "архив «/b/src.7z» повреждён (проверка завершилась с кодом 2)"},
    {{reason_kind::copy_not_compared,
      {{"path", "/b/no copy"}, {"error", "No such file or directory"}},
      "English"},
     "копию не удалось сравнить с источником: «/b/no copy» не читается (ошибка системы: No such "
     "file or directory)"},
    {{reason_kind::restore_stopped, {}, "English"},
     "программа копирования остановилась, не закончив восстановление"},
    {{reason_kind::remote_not_valid, {{"folder", "rclone:-x:b"}}, "English"},
     "удалённое хранилище «rclone:-x:b» записано неверно: нужно rclone:<хранилище>:<путь>, имя "
     "хранилища не с «-» и не из одной буквы"},
    {{reason_kind::rclone_missing, {{"program", "rclone"}}, "English"},
     "программа rclone не найдена: «rclone»; установите её (в Windows достаточно положить "
     "rclone.exe рядом с Config.exe) или укажите путь к ней строкой rclone=<путь> в options.ini"},
    {{reason_kind::remote_unreachable, {{"remote", "nas:b"}}, "English"},
     "удалённое хранилище «nas:b» не отвечает: нет сети или сервер выключен"},
    {{reason_kind::remote_login_refused, {{"remote", "nas:b"}}, "English"},
     "удалённое хранилище «nas:b» не пустило: неверный пароль или ключ в настройке rclone"},
    {{reason_kind::remote_no_room, {{"remote", "nas:b"}}, "English"},
     "в удалённом хранилище «nas:b» нет места"},
    {{reason_kind::remote_password_asked, {{"remote", "nas:b"}}, "English"},
     "rclone просит ввести пароль для «nas:b»: сохраните его в настройке rclone (rclone config)"},
    {{reason_kind::remote_failed, {{"remote", "nas:b"}, {"line", "quota"}}, "English"},
     "rclone не смог сделать копию в «nas:b»: quota"},
    {{reason_kind::remote_check_failed, {{"remote", "nas:b/Docs"}}, "English"},
     "копия в «nas:b/Docs» не совпала с сохраняемыми данными"},
    {{reason_kind::source_missing, {{"source", "/home/u/Фото"}}, "English"},
     "источник не найден: «/home/u/Фото»"},
    {{reason_kind::archiver_missing,
      {{"program", "/usr/bin/7zz"}, {"error", "No such file"}},
      "English"},
     "архиватор не найден: «/usr/bin/7zz»"},
    {{reason_kind::drive_missing, {{"drive", "E:"}, {"folder", "E:\\Копии"}}, "English"},
     "диск E: не подключён: папка «E:\\Копии» недоступна"},
    // Written before reasons had kinds, or by no writer we know: its English is handed on.
    {jobs::unknown_reason("the destination folder /b does not exist"),
     "подробности (по-английски): the destination folder /b does not exist"},
    {jobs::unknown_reason(""), "причина неизвестна"},
};

TEST(reason_text, every_kind_is_told_in_russian_with_its_paths_as_written) {
    std::set<reason_kind> told;
    for (const reason_case& c : cases) {
        SCOPED_TRACE(jobs::reason_token(c.reason.kind));
        EXPECT_EQ(reason_text(c.reason), c.russian);
        told.insert(c.reason.kind);
    }
    for (const reason_kind kind : jobs::known_reason_kinds()) {
        EXPECT_TRUE(told.contains(kind)) << "no case for " << jobs::reason_token(kind);
    }
}

} // namespace
} // namespace telmaris::taskstore
