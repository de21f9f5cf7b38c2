#pragma once
// The Russian text of a SANE status as the user meets it after a scan or an open.
#include <QString>

namespace kelpo {

// Status codes of the scanner layer: SANE's own (0 to 11) and two of ours.
enum TScanStatus : int {
  kScanGood = 0,
  kScanUnsupported = 1,
  kScanCancelled = 2,
  kScanDeviceBusy = 3,
  kScanInval = 4,
  kScanEof = 5,
  kScanJammed = 6,
  kScanNoDocs = 7,
  kScanCoverOpen = 8,
  kScanIoError = 9,
  kScanNoMem = 10,
  kScanAccessDenied = 11,
  kScanNoPicture = 100,   // the device ended without sending a line
  kScanBadFormat = 101,   // a frame format or depth this layer cannot read
};

QString ScanStatusText(int status);

}  // namespace kelpo
