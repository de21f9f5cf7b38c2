/*
 * Maps a TScanStatus code to the Russian message shown to the user. kScanGood gives an empty
 * string, so an empty Text() means success, and codes outside the enum get a generic message that
 * carries the number.
 */
#include "platform/scan/sanestatus.h"

namespace kelpo {

QString ScanStatusText(int status) {
  switch (status) {
    case kScanGood: return QString();
    case kScanUnsupported: return QStringLiteral("Сканер не поддерживает эту операцию");
    case kScanCancelled: return QStringLiteral("Сканирование отменено");
    case kScanDeviceBusy: return QStringLiteral("Сканер занят");
    case kScanInval: return QStringLiteral("Сканер не принял заданные параметры");
    // The same text as kScanNoPicture: either way no image arrived.
    case kScanEof: return QStringLiteral("Сканер не передал изображение");
    case kScanJammed: return QStringLiteral("Бумага застряла");
    case kScanNoDocs: return QStringLiteral("В устройстве подачи нет листов");
    case kScanCoverOpen: return QStringLiteral("Крышка сканера открыта");
    case kScanIoError: return QStringLiteral("Ошибка связи со сканером");
    case kScanNoMem: return QStringLiteral("Недостаточно памяти для сканирования");
    case kScanAccessDenied: return QStringLiteral("Нет доступа к сканеру");
    case kScanNoPicture: return QStringLiteral("Сканер не передал изображение");
    case kScanBadFormat: return QStringLiteral("Сканер передал изображение в неизвестном формате");
    // For example, status 42 gives the generic message with "42" in it.
    default: return QStringLiteral("Ошибка сканера (код %1)").arg(status);
  }
}

}  // namespace kelpo
