/*
 * Turns a failure of the database engine to open a file into one Russian sentence for the user.
 * The causes are tested from the most specific to the least, with the engine's own message as the
 * fallback. EngineRefusesPath checks a path before opening it, for names the engine would misread.
 */
#include "data/openingfailure.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <cerrno>

namespace kelpo {
namespace {

// The first byte of every database file is the page type of its header page.
constexpr char kHeaderPageType = 1;

// True only when the file opens and its first byte equals kHeaderPageType; an empty or unreadable
// file gives false.
bool startsLikeADatabase(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray first = file.read(1);
  return first.size() == 1 && first[0] == kHeaderPageType;
}

// The operation named in an I/O error ("open", "read", "lock"), empty for others.
QString ioOperation(const db::DbError& e) {
  return e.HasCode(isc_io_error) && !e.Arguments().isEmpty() ? e.Arguments().front() : QString();
}

}  // namespace

QString OpeningFailureCause(const db::DbError& e, const QString& path) {
  if (e.IsUnsupportedFormat())
    return QStringLiteral(
        "Файл создан другой версией Firebird (например, 2.5), и его формат эта версия прочитать не может. "
        "Сохраните файл программой gbak из Firebird 2.5 и восстановите его программой gbak из Firebird 3.");
  if (e.HasCode(isc_bad_db_format)) return QStringLiteral("Файл не является базой данных.");
  const QString op = ioOperation(e);
  // Reading the first byte tells a truncated database apart from a file of another kind.
  if (op == QLatin1String("read") && e.HasCode(isc_random) && e.OsError() == 0)  // shorter than its pages
    return startsLikeADatabase(path) ? QStringLiteral("Файл базы данных повреждён: он короче, чем записано в его заголовке.")
                                     : QStringLiteral("Файл не является базой данных.");
  // The engine's lock folder, not the file, refused this user.
  if (e.HasCode(isc_sys_request) && (e.OsError() == EACCES || e.OsError() == EPERM))
    return QStringLiteral("Нет доступа к папке блокировок ядра базы данных %1: она должна принадлежать пользователю.")
        .arg(qEnvironmentVariable("FIREBIRD_LOCK"));
  // This test comes after the lock-folder test, which catches EACCES and EPERM first.
  if (e.HasCode(isc_no_priv) || e.OsError() == EACCES || e.OsError() == EPERM || e.OsError() == EROFS)
    return QStringLiteral("Нет прав на чтение и запись этого файла или на доступ к его папке.");
  // An I/O error on locking, an already opened file and a blocked call all mean another engine
  // holds the file.
  if (op == QLatin1String("lock") || e.HasCode(isc_already_opened) || e.OsError() == EWOULDBLOCK)
    return QStringLiteral("Файл занят другой программой: его держит открытым другой экземпляр ядра базы данных.");
  if (e.HasCode(isc_unavailable) || e.OsError() == ENOENT || e.OsError() == ENOTDIR || e.OsError() == EISDIR ||
      e.OsError() == ENAMETOOLONG || e.OsError() == ELOOP)
    return QStringLiteral("Ядро базы данных не может открыть файл по этому пути.");
  // Any other error shows the engine's own message with surrounding white space removed.
  return e.Message().trimmed();
}

QString EngineRefusesPath(const QString& path) {
  // For example, "/data/a:b/kelpo.fdb" is refused here.
  if (path.contains(QLatin1Char(':')))
    return QStringLiteral("Имя «%1» содержит знак «:», который ядро базы данных принимает за имя сервера. "
                          "Выберите имя файла и папки без двоеточия.")
        .arg(QDir::toNativeSeparators(path));
  // isEmpty is tested first because back() needs a character; an empty path passes both tests and
  // gets an empty answer.
  if (!path.isEmpty() && path.back().isSpace())
    return QStringLiteral("Имя «%1» кончается пробелом, который ядро базы данных отбрасывает. "
                          "Выберите имя без пробела в конце.")
        .arg(QDir::toNativeSeparators(path));
  return {};
}

}  // namespace kelpo
