/*
 * Wraps one open SANE device and hands every SANE call to the SANE service. Call returns the
 * lambda's result to the caller; Post is used for a scan that runs on its own. Options are found
 * by name on each access and go through ReadValue and WriteValue, which turn SANE's word and
 * string buffers into QVariants and back. A scan runs in Scan on the SANE thread, emits Progress
 * and Finished, and checks cancel_ between reads; Acquire waits for it in a local event loop.
 */
#include "platform/scan/sanedevice.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QEventLoop>
#include <QThread>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/scan/sanecatalogue.h"
#include "platform/scan/saneservice.h"
#include "platform/scan/sanestatus.h"
#include "platform/scan/scanframes.h"

namespace kelpo {

namespace {

// A scan larger than this is refused rather than exhausting memory.
constexpr qint64 kMaxScanBytes = qint64(1) << 30;
// How long a backend's reading thread gets after the last read, before the scan is ended.
constexpr unsigned long kReaderSettleMs = 50;

TSaneService& Service() { return TSaneService::Instance(); }

// Helpers below run on the SANE thread.

int FindOption(SANE_Handle h, const char* name) {
  // Option 0 holds SANE's option count, so names are searched from 1 until the backend gives no
  // descriptor; the result is -1 when no option has the name.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d) return -1;
    if (d->name && std::strcmp(d->name, name) == 0) return i;
  }
}

bool Active(const SANE_Option_Descriptor* d) { return d && SANE_OPTION_IS_ACTIVE(d->cap); }

double WordValue(const SANE_Option_Descriptor* d, SANE_Word w) {
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word ToWord(const SANE_Option_Descriptor* d, double v) {
  return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

QVariant ReadValue(SANE_Handle h, int index, const SANE_Option_Descriptor* d) {
  if (!Active(d) || d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP || d->size <= 0) return {};
  // One byte more than the option's size, all zero, so that a string the backend fills to its full
  // size still ends in a terminator.
  QByteArray buf(d->size + 1, '\0');
  if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
    return {};
  const auto* words = reinterpret_cast<const SANE_Word*>(buf.constData());
  const int n = d->size / int(sizeof(SANE_Word));
  switch (d->type) {
    case SANE_TYPE_BOOL: return bool(words[0]);
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
      // A one-word option gives an int or a double; longer ones give a list of doubles, for INT as
      // well as FIXED.
      if (n <= 1) return d->type == SANE_TYPE_INT ? QVariant(int(words[0])) : QVariant(SANE_UNFIX(words[0]));
      QVariantList list;
      for (int i = 0; i < n; ++i) list.append(WordValue(d, words[i]));
      return list;
    }
    case SANE_TYPE_STRING: return QString::fromUtf8(buf.constData());
    default: return {};
  }
}

bool WriteValue(SANE_Handle h, int index, const SANE_Option_Descriptor* d, const QVariant& v) {
  if (!Active(d) || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
  SANE_Int info = 0;
  switch (d->type) {
    case SANE_TYPE_BOOL: {
      SANE_Word w = v.toBool() ? SANE_TRUE : SANE_FALSE;
      return sane_control_option(h, index, SANE_ACTION_SET_VALUE, &w, &info) == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
      // A scalar fills every word, and a list shorter than the option is padded with its last
      // element: for a three-word option, {100} is written as 100, 100, 100.
      const int n = std::max(1, d->size / int(sizeof(SANE_Word)));
      QVarLengthArray<SANE_Word, 16> words(n);
      const QVariantList list = v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList{};
      for (int i = 0; i < n; ++i)
        words[i] = ToWord(d, list.isEmpty() ? v.toDouble() : list.value(i, list.last()).toDouble());
      return sane_control_option(h, index, SANE_ACTION_SET_VALUE, words.data(), &info) == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_STRING: {
      QByteArray buf = v.toString().toUtf8();
      // The string must fit with its terminator: a 32-byte option takes at most 31 bytes,
      // zero-padded to 32.
      if (buf.size() >= d->size) return false;
      buf.resize(d->size, '\0');
      return sane_control_option(h, index, SANE_ACTION_SET_VALUE, buf.data(), &info) == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_BUTTON:
      return sane_control_option(h, index, SANE_ACTION_SET_VALUE, nullptr, &info) == SANE_STATUS_GOOD;
    default: return false;
  }
}

// Whether v is a value the option's constraint allows.
bool Allowed(const SANE_Option_Descriptor* d, double v) {
  // The bounds are compared with a small tolerance, so FIXED values that went through SANE_UNFIX
  // are not refused for rounding.
  if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    const SANE_Range* r = d->constraint.range;
    return v >= WordValue(d, r->min) - 1e-9 && v <= WordValue(d, r->max) + 1e-9;
  }
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    const SANE_Word* list = d->constraint.word_list;
    for (int i = 1; i <= list[0]; ++i)
      if (std::abs(WordValue(d, list[i]) - v) < 1e-6) return true;
    return false;
  }
  // With no constraint, any positive value is taken.
  return v > 0;
}

// The allowed value nearest to v.
double Nearest(const SANE_Option_Descriptor* d, double v) {
  if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    const SANE_Range* r = d->constraint.range;
    const double lo = WordValue(d, r->min), hi = WordValue(d, r->max), q = WordValue(d, r->quant);
    v = std::clamp(v, lo, hi);
    // Snaps to the quant grid counted from lo, never above hi. With lo 75, hi 1200 and quant 25,
    // 310 gives 75 + round(9.4) × 25 = 300.
    if (q > 0) v = std::min(hi, lo + std::round((v - lo) / q) * q);
    return v;
  }
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    const SANE_Word* list = d->constraint.word_list;
    double best = v, gap = -1;
    for (int i = 1; i <= list[0]; ++i) {
      const double w = WordValue(d, list[i]);
      // Only a strictly closer value replaces the best, so of two values at the same distance the
      // earlier one in the list is kept; an empty list returns v.
      if (gap < 0 || std::abs(w - v) < gap) { gap = std::abs(w - v); best = w; }
    }
    return best;
  }
  return v;
}

// Empty when the option is missing, inactive, not numeric, unreadable or outside its own
// constraint; otherwise the value rounded to whole dpi.
std::optional<int> ReadResolution(SANE_Handle h, const char* name) {
  const int i = FindOption(h, name);
  const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h, i) : nullptr;
  if (!Active(d) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return std::nullopt;
  const QVariant v = ReadValue(h, i, d);
  if (!v.isValid()) return std::nullopt;
  const double dpi = v.toDouble();
  if (!Allowed(d, dpi)) return std::nullopt;
  return int(std::lround(dpi));
}

bool SetResolutionOption(SANE_Handle h, const char* name, int dpi) {
  const int i = FindOption(h, name);
  const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h, i) : nullptr;
  if (!Active(d) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
  return WriteValue(h, i, d, Nearest(d, dpi));
}

QString CurrentMode(SANE_Handle h) {
  const int i = FindOption(h, SANE_NAME_SCAN_MODE);
  // An empty string when the device has no scan-mode option.
  return i > 0 ? ReadValue(h, i, sane_get_option_descriptor(h, i)).toString() : QString();
}

}  // namespace

// Mode names are matched ignoring case and surrounding spaces: lineart, binary and halftone give
// 0, gray gives 1, color gives 2, and any other name gives -1.
int PixelTypeOfMode(const QString& mode) {
  const QString m = mode.trimmed().toLower();
  if (m == u"lineart" || m == u"binary" || m == u"halftone") return 0;
  if (m == u"gray") return 1;
  if (m == u"color") return 2;
  return -1;
}

QString TScanResult::Text() const { return ScanStatusText(status); }

TSaneDevice::TSaneDevice(void* handle, const QString& name) : handle_(handle), name_(name) {
  // Registered once, so that Finished, emitted on the SANE thread, can carry a TScanResult to
  // receivers on other threads.
  static const int registered = qRegisterMetaType<kelpo::TScanResult>();
  Q_UNUSED(registered);
}

std::unique_ptr<TSaneDevice> TSaneDevice::Open(const QString& name, int* status) {
  SANE_Handle h = nullptr;
  const QByteArray utf8 = name.toUtf8();
  const SANE_Status st = Service().Call([&] { return sane_open(utf8.constData(), &h); });
  // The status is reported even when the open fails, so the caller can tell why it got null.
  if (status) *status = st;
  if (st != SANE_STATUS_GOOD || !h) return nullptr;
  return std::unique_ptr<TSaneDevice>(new TSaneDevice(h, name));
}

TSaneDevice::~TSaneDevice() {
  // A running scan is only flagged to stop; it sees the flag at its next check, between reads.
  if (busy_) Cancel();
  SANE_Handle h = handle_;
  // Queued behind a running scan, so the handle is closed only after it ends.
  Service().Call([h] { sane_close(h); });
}

QList<int> TSaneDevice::PixelTypes() const {
  return Service().Call([this] {
    QList<int> types;
    const int i = FindOption(handle_, SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(handle_, i) : nullptr;
    if (!Active(d) || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
      return types;
    // Each pixel type appears once, in the order in which the backend lists its modes; mode names
    // that map to no type are skipped.
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
      const int t = PixelTypeOfMode(QString::fromUtf8(*s));
      if (t >= 0 && !types.contains(t)) types.append(t);
    }
    return types;
  });
}

int TSaneDevice::PixelType() const {
  return Service().Call([this] { return PixelTypeOfMode(CurrentMode(handle_)); });
}

bool TSaneDevice::SetPixelType(int pixelType) {
  return Service().Call([this, pixelType] {
    const int i = FindOption(handle_, SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(handle_, i) : nullptr;
    if (!Active(d) || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
      return false;
    // The first mode string that maps to the type is written; false when none does.
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
      if (PixelTypeOfMode(QString::fromUtf8(*s)) == pixelType)
        return WriteValue(handle_, i, d, QString::fromUtf8(*s));
    return false;
  });
}

std::optional<int> TSaneDevice::Resolution() const {
  return Service().Call([this] {
    // The general resolution is preferred, with the X resolution as the fallback.
    std::optional<int> r = ReadResolution(handle_, SANE_NAME_SCAN_RESOLUTION);
    return r ? r : ReadResolution(handle_, SANE_NAME_SCAN_X_RESOLUTION);
  });
}

std::optional<int> TSaneDevice::YResolution() const {
  return Service().Call([this] {
    std::optional<int> r = ReadResolution(handle_, SANE_NAME_SCAN_Y_RESOLUTION);
    return r ? r : ReadResolution(handle_, SANE_NAME_SCAN_RESOLUTION);
  });
}

int TSaneDevice::SetResolution(int dpi) {
  return Service().Call([this, dpi] {
    // The X resolution is set only when the general one cannot be, while Y is tried either way.
    // The result is the value read back after snapping, which can differ from dpi, or 0 when none
    // can be read.
    if (!SetResolutionOption(handle_, SANE_NAME_SCAN_RESOLUTION, dpi))
      SetResolutionOption(handle_, SANE_NAME_SCAN_X_RESOLUTION, dpi);
    SetResolutionOption(handle_, SANE_NAME_SCAN_Y_RESOLUTION, dpi);
    std::optional<int> r = ReadResolution(handle_, SANE_NAME_SCAN_RESOLUTION);
    if (!r) r = ReadResolution(handle_, SANE_NAME_SCAN_X_RESOLUTION);
    return r.value_or(0);
  });
}

QVariant TSaneDevice::Option(const QString& name) const {
  const QByteArray n = name.toUtf8();
  // n is captured by reference: Call returns the lambda's result, so the lambda has run before n
  // goes out of scope.
  return Service().Call([this, &n] {
    const int i = FindOption(handle_, n.constData());
    return i > 0 ? ReadValue(handle_, i, sane_get_option_descriptor(handle_, i)) : QVariant();
  });
}

bool TSaneDevice::SetOption(const QString& name, const QVariant& value) {
  const QByteArray n = name.toUtf8();
  return Service().Call([this, &n, &value] {
    const int i = FindOption(handle_, n.constData());
    return i > 0 && WriteValue(handle_, i, sane_get_option_descriptor(handle_, i), value);
  });
}

QList<TSaneOption> TSaneDevice::Options() const {
  return Service().Call([this] {
    QList<TSaneOption> list;
    QString group;
    for (int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
      if (!d) break;
      // A group descriptor makes no entry; its translated title labels the options that follow it,
      // up to the next group.
      if (d->type == SANE_TYPE_GROUP) { group = SaneTranslate(d->title); continue; }
      TSaneOption o;
      o.index = i;
      o.name = QString::fromUtf8(d->name ? d->name : "");
      o.title = SaneTranslate(d->title);
      o.description = SaneTranslate(d->desc);
      o.group = group;
      o.type = d->type;
      o.unit = d->unit;
      o.size = d->size;
      o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
      o.advanced = d->cap & SANE_CAP_ADVANCED;
      o.active = SANE_OPTION_IS_ACTIVE(d->cap);
      o.constraint = d->constraint_type;
      if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        o.min = WordValue(d, d->constraint.range->min);
        o.max = WordValue(d, d->constraint.range->max);
        o.quant = WordValue(d, d->constraint.range->quant);
      } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        for (int k = 1; k <= d->constraint.word_list[0]; ++k) o.words.append(WordValue(d, d->constraint.word_list[k]));
      } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) o.strings.append(QString::fromUtf8(*s));
      }
      // Invalid for inactive options, buttons and options that cannot be read.
      o.value = ReadValue(handle_, i, d);
      list.append(o);
    }
    return list;
  });
}

void TSaneDevice::StartAcquire() {
  // Both flags are set before the scan is posted, so the destructor already sees the device busy,
  // and a cancel left over from an earlier scan does not stop this one.
  cancel_ = false;
  busy_ = true;
  Service().Post([this] {
    const TScanResult result = Scan();
    busy_ = false;
    emit Finished(result);
  });
}

TScanResult TSaneDevice::Acquire() {
  TScanResult result;
  QEventLoop loop;
  // Connected before the scan starts, so a Finished that comes quickly is still caught; the loop
  // runs until it arrives.
  const auto c = connect(this, &TSaneDevice::Finished, &loop, [&](const TScanResult& r) {
    result = r;
    loop.quit();
  });
  StartAcquire();
  loop.exec();
  disconnect(c);
  return result;
}

void TSaneDevice::Cancel() {
  // Only the SANE thread calls sane_cancel, between two reads: backends that read through a
  // thread of their own stop it with an asynchronous cancel, and two callers at once can catch
  // it inside the allocator and leave the process hanging.
  cancel_ = true;
}

TScanResult TSaneDevice::Scan() {
  TScanResult result;
  std::vector<TScanFrame> frames;
  int lastPercent = -1;
  auto report = [&](int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent != lastPercent) emit Progress(lastPercent = percent);
  };
  report(0);
  SANE_Status st = SANE_STATUS_GOOD;
  SANE_Parameters p{};
  std::vector<SANE_Byte> buf(64 * 1024);
  do {
    if (cancel_) { st = SANE_STATUS_CANCELLED; break; }
    st = sane_start(handle_);
    if (st != SANE_STATUS_GOOD) break;
    st = sane_get_parameters(handle_, &p);
    if (st != SANE_STATUS_GOOD) break;
    TScanFrame frame{int(p.format), int(p.bytes_per_line), int(p.pixels_per_line), int(p.lines), int(p.depth), {}};
    const bool singleColour = p.format >= SANE_FRAME_RED && p.format <= SANE_FRAME_BLUE;
    const int passes = singleColour ? 3 : 1;
    // Zero when the backend does not know the line count; no progress is then reported until the
    // end.
    const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : 0;
    const int pass = int(frames.size());
    for (;;) {
      SANE_Int len = 0;
      st = sane_read(handle_, buf.data(), SANE_Int(buf.size()), &len);
      // A read that succeeded after Cancel still ends the scan as cancelled, so its frame is not
      // kept.
      if (cancel_ && st == SANE_STATUS_GOOD) st = SANE_STATUS_CANCELLED;
      if (st != SANE_STATUS_GOOD) break;

      // The limit holds per frame: each pass of a three-pass scan may reach it.
      if (frame.data.size() + len > kMaxScanBytes) { st = SANE_STATUS_NO_MEM; break; }
      frame.data.append(reinterpret_cast<const char*>(buf.data()), len);
      // Progress is spread over all passes: halfway through the second of three passes (pass 1)
      // gives (100 + 50) / 3 = 50 %.
      if (expected > 0) report(int((pass * 100 + frame.data.size() * 100 / expected) / passes));
    }
    // End of file is the normal end of a frame; any other status ends the scan with that status.
    if (st != SANE_STATUS_EOF) break;
    st = SANE_STATUS_GOOD;
    frames.push_back(std::move(frame));
  } while (!p.last_frame);
  // Backends that read through a thread of SANE's own (the test backend among them) stop it on
  // sane_cancel with an asynchronous thread cancel; caught inside the allocator, it leaves
  // memory locked and a later scan hangs. After the last read that thread is either ending or
  // blocked writing into its full pipe: a moment lets it get there before it is cancelled.
  QThread::msleep(kReaderSettleMs);
  sane_cancel(handle_);  // ends the scan on every path, as SANE asks
  // A cancel that arrives after the last read still makes the scan count as cancelled.
  if (cancel_ && st == SANE_STATUS_GOOD) st = SANE_STATUS_CANCELLED;
  if (st != SANE_STATUS_GOOD) {
    // An EOF that reaches here came from sane_start or sane_get_parameters and means no picture;
    // other statuses are passed on as their SANE numbers.
    result.status = st == SANE_STATUS_EOF ? kScanNoPicture : int(st);
    return result;
  }
  int status = kScanGood;
  result.image = AssembleScan(frames, &status);
  result.status = status;
  if (status != kScanGood) {
    result.image = QImage();
    return result;
  }
  // The resolution is read after the scan, so the image carries the dpi the backend used.
  std::optional<int> dpi = ReadResolution(handle_, SANE_NAME_SCAN_RESOLUTION);
  if (!dpi) dpi = ReadResolution(handle_, SANE_NAME_SCAN_X_RESOLUTION);
  result.dpi = dpi.value_or(0);
  if (result.dpi > 0) {
    // Dots per metre from dpi: 300 dpi gives 300 / 0.0254 ≈ 11811.
    const int dpm = int(std::lround(result.dpi / 0.0254));
    result.image.setDotsPerMeterX(dpm);
    result.image.setDotsPerMeterY(dpm);
  }
  report(100);
  return result;
}

}  // namespace kelpo
