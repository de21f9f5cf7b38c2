/*
 * Moves the local connection's settings between the per-user INI file and the global state:
 * Connections[0], CurrentCon, SpellAsYouType, TerminalMode and the in-memory RecentPaths list. The
 * password is written only in its scrambled single-byte form, and only when scrambledForm shows
 * that it reads back unchanged. PasswordStorageProblem and SaveSettings share that test, so a
 * password the first accepts is one the second stores. Recent paths are rearranged in memory first
 * and then written as all 20 keys in one replace of the file.
 */
#include "common/kelpovars.h"

#include <cerrno>
#include <algorithm>

#include "common/ansitext.h"
#include "common/formatting.h"
#include "common/globprocs.h"
#include "common/inifile.h"
#include "common/vars.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

const QString kLocalConnection = QStringLiteral("LocalConnection");
const QString kKelpo = QStringLiteral("Kelpo");
constexpr int kDefaultPort = 3050;

// Converts to single-byte text with ToAnsi, scrambles it, and keeps the result only if the file
// can hold it as it is and descrambling gives back the same bytes; otherwise nullopt.
std::optional<QByteArray> scrambledForm(const QString& password) {
  auto ansi = ToAnsi(password);
  if (!ansi) return std::nullopt;
  QByteArray scrambled = ScramblePassword(*ansi, false);
  if (!IniFile::CanStore(scrambled) || ScramblePassword(scrambled, true) != *ansi) return std::nullopt;
  return scrambled;
}

// The keys are numbered from 1 while the list is indexed from 0: recentKey(1) gives "Path1" for
// RecentPaths[0].
QString recentKey(int n) { return QStringLiteral("Path") + QString::number(n); }

}  // namespace

void LoadSettings() {
  TConParams& local = Connections[0];
  local.User = ReadIniString(kLocalConnection, QStringLiteral("User"), QStringLiteral("SYSDBA"));

  const QByteArray stored = ReadIniBytes(kLocalConnection, QStringLiteral("Password"));
  // An empty stored value means none is saved, so the factory default applies.
  local.Password = stored.isEmpty() ? QString::fromLatin1(kDefaultServerPassword)
                                    : FromAnsi(ScramblePassword(stored, true));

  const int port = DigitsToInt(ReadIniString(kLocalConnection, QStringLiteral("Port"), QStringLiteral("3050")));
  // A port that comes out as 0 falls back to the default 3050.
  local.Port = port == 0 ? kDefaultPort : port;

  SpellAsYouType = ReadIniString(kKelpo, QStringLiteral("KelpoSpellCheck"), QStringLiteral("Y")) == QLatin1String("Y");
  // Copied only after every field of the local connection has been loaded, so CurrentCon starts
  // with the values just read.
  CurrentCon = local;
  TerminalMode = ReadIniString(QStringLiteral("Common"), QStringLiteral("Terminal"), QStringLiteral("N")) == QLatin1String("Y");
}

QString PasswordStorageProblem(const QString& password) {
  if (scrambledForm(password)) return {};
  return QStringLiteral(
      "Этот пароль нельзя сохранить в файле настроек: после сохранения он не прочитался бы таким же.\r"
      "Выберите другой пароль (например, не длиннее 14 символов, из русских и латинских букв, цифр и знаков).");
}

bool SaveSettings(QString* error) {
  const TConParams& local = Connections[0];
  auto scrambled = scrambledForm(local.Password);
  if (!scrambled) {
    if (error) *error = PasswordStorageProblem(local.Password);
    return false;
  }
  // Each call is a separate read and replace of the file. The && stops at the first failure, and
  // the keys written before it stay written.
  const bool written = WriteIniString(kLocalConnection, QStringLiteral("User"), local.User) &&
                       WriteIniBytes(kLocalConnection, QStringLiteral("Password"), *scrambled) &&
                       WriteIniString(kLocalConnection, QStringLiteral("Port"), QString::number(local.Port)) &&
                       WriteIniString(kKelpo, QStringLiteral("KelpoSpellCheck"), BoolToYN(SpellAsYouType));
  if (!written && error) *error = QStringLiteral("Ошибка записи файла настроек ") + UserIniPath() + QStringLiteral("!");
  return written;
}

QString ReadRecentPath(int n) { return ReadIniString(kKelpo, recentKey(n), QString()); }

void WriteRecentPath(int n, const QString& path) { WriteIniString(kKelpo, recentKey(n), path); }

bool AddRecentPath(const QString& path) {
  // An exact match with the newest entry needs no change and no write.
  if (RecentPaths[0] == path) return true;
  if (!IniFile::CanStore(path.toUtf8())) {
    ShowError(QStringLiteral("Путь «%1» нельзя сохранить в списке последних файлов: файл настроек не хранит "
                             "пробелы в начале и в конце значения, переводы строк и нулевые байты. "
                             "Список оставлен без изменений.")
                  .arg(path));
    return false;
  }
  std::array<QString, kRecentPathCount> list = RecentPaths;
  // The search starts at index 1 because index 0 was already compared above.
  auto found = std::find(list.begin() + 1, list.end(), path);
  // Shift the entries before the found one (or all but the oldest) down by one place.
  auto last = found != list.end() ? found : list.end() - 1;
  std::move_backward(list.begin(), last, last + 1);
  list[0] = path;
  RecentPaths = list;

  // All 20 keys in one replace of the file: a kill in between cannot leave half a list.
  std::vector<std::pair<QByteArray, QByteArray>> keys;
  for (int i = 0; i < kRecentPathCount; ++i) keys.emplace_back(recentKey(i + 1).toUtf8(), list[size_t(i)].toUtf8());
  if (IniFile::WriteKeys(UserIniPath(), kKelpo.toUtf8(), keys)) return true;
  // errno is saved before UserIniPath and ShowError can change it.
  const int cause = errno;
  // The flag limits the message to the first failure in a run; later calls still try to write.
  if (!RecentPathsWriteFailed) {
    RecentPathsWriteFailed = true;
    ShowError(QStringLiteral("Не удалось записать список последних файлов в файл настроек %1: %2. "
                             "До конца работы программы список не сохраняется.")
                  .arg(UserIniPath(), SystemErrorText(cause)));
  }
  return false;
}

}  // namespace kelpo
