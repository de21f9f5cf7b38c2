#include "platform/system/systemerror.h"

#include <cerrno>
#include <cstring>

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
    case EEXIST:
      return QStringLiteral("на этом месте уже есть файл");
    case EROFS:
      return QStringLiteral("файловая система доступна только для чтения");
    case ENOSPC:
      return QStringLiteral("на диске нет места");
    case EDQUOT:
      return QStringLiteral("превышена дисковая квота");
    default:
      return QString::fromLocal8Bit(std::strerror(err));
  }
}

}  // namespace kelpo
