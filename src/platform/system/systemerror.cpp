/*
 * Maps errno values to lower-case Russian phrases, several related numbers sharing one phrase. Any
 * value not listed falls back to a text that carries the number itself.
 */
#include "platform/system/systemerror.h"

#include <cerrno>

namespace kelpo {

QString SystemErrorText(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return QStringLiteral("нет прав доступа");
    case ENOENT:
      return QStringLiteral("нет такого файла или папки");
    case ENOTDIR:
      return QStringLiteral("часть пути не является папкой");
    case EISDIR:
      return QStringLiteral("на этом месте папка");
    case EEXIST:
      return QStringLiteral("на этом месте уже есть файл");
    case ENOTEMPTY:
      return QStringLiteral("папка не пуста");
    case EROFS:
      return QStringLiteral("файловая система доступна только для чтения");
    case ENOSPC:
      return QStringLiteral("недостаточно места на диске");
    case EDQUOT:
      return QStringLiteral("превышена дисковая квота");
    case EFBIG:
      return QStringLiteral("файл слишком велик для этой файловой системы");
    case ENAMETOOLONG:
      return QStringLiteral("слишком длинное имя файла");
    case ELOOP:
      return QStringLiteral("символические ссылки замкнуты в кольцо");
    case EIO:
      return QStringLiteral("ошибка ввода-вывода на устройстве");
    case EBUSY:
    case ETXTBSY:
      return QStringLiteral("файл или устройство заняты");
    case EXDEV:
      return QStringLiteral("файл нельзя перенести на другой диск");
    // The per-process limit and the system-wide limit on open files share one text.
    case EMFILE:
    case ENFILE:
      return QStringLiteral("открыто слишком много файлов");
    case ENOMEM:
      return QStringLiteral("не хватает памяти");
    case EINVAL:
      return QStringLiteral("недопустимое имя или действие");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("нет такого устройства");
    // Both mean the call stopped before it finished, so the text asks the user to repeat it.
    case EAGAIN:
    case EINTR:
      return QStringLiteral("действие прервано, повторите его");
    case ETIMEDOUT:
      return QStringLiteral("истекло время ожидания");
    // Stale handles, lost connections and unreachable hosts are all reported as a network drive
    // that cannot be reached.
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return QStringLiteral("сетевой диск недоступен");
    // Zero means no error number was recorded, so no cause can be named.
    case 0:
      return QStringLiteral("причина неизвестна");
    // For instance, an err of 1000 gives "системная ошибка № 1000".
    default:
      // Never the system's English text: the number lets support look it up.
      return QStringLiteral("системная ошибка № %1").arg(err);
  }
}

}  // namespace kelpo
