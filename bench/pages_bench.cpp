// The page strip on a real job file, offscreen: adding 20 scans of 24 megapixels through
// AddFile, and opening a record of 1,000 pages until every visible cell shows its thumbnail.
// Each measure runs beside a plain loop written directly on the Firebird client interface
// and the imaging layer that does the same work, the two in turn, A B B A, until each has run
// three times and two seconds have passed (sidebyside.h: each side's median time and the min,
// median and max of their ratio).
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <ibase.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "common/programfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "images/thumbnailmodel.h"
#include "images/thumbnailview.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/thumbnails.h"
#include "benchenvironment.h"
#include "nodialogs.h"
#include "sidebyside.h"

using namespace kelpo;
using namespace Firebird;

namespace {

const char* kAddRecord = "00000000-0000-0000-0000-000000000001";
const char* kBaselineRecord = "00000000-0000-0000-0000-000000000002";
const char* kBigRecord = "00000000-0000-0000-0000-000000000003";
constexpr int kScans = 20;
constexpr int kPages = 1000;

// A scan-like picture: smooth shading with text-like detail, so it compresses as a scan does.
QImage ScanPicture(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgb(200 + (x * 40 / w), 190 + (y * 50 / h), 170 + ((x + y + seed) % 16));
  }
  QPainter p(&image);
  p.setPen(Qt::black);
  QFont font = p.font();
  font.setPixelSize(48);
  p.setFont(font);
  for (int y = 100; y < h; y += 90) p.drawText(120, y, QStringLiteral("Дело № %1, лист %2 — опись фонда").arg(seed).arg(y));
  return image;
}

// The job file, the data module and the strip, made once for the run.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<QWidget> window;
  TKelpoImagesFrame* strip = nullptr;
  QStringList scans;

  Fixture() {
    SetProgramFolder(dir.path());
    QFile::copy(QStringLiteral(KELPO_PROGRAM_DIR "/Templates/kelpo10.fdb"), Path());
    QFile::setPermissions(Path(), QFile::permissions(Path()) | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(Path())) qFatal("the job file does not open");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    for (const char* key : {kAddRecord, kBaselineRecord, kBigRecord}) {
      dm->WQuery.Close();
      dm->WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM) values (CHAR_TO_UUID('%1'), -1, 1)")
                            .arg(QLatin1String(key)));
      dm->WQuery.ExecQuery();
      dm->WQuery.Close();
    }
    for (int i = 0; i < kScans; ++i) {
      QFile f(dir.filePath(QStringLiteral("scan%1.jpg").arg(i)));
      f.open(QIODevice::WriteOnly);
      f.write(EncodeJpeg(ScanPicture(6000, 4000, i), 90));
      scans << f.fileName();
    }
    AddBigRecord();
    dm->HardRefresh(&dm->Delo);
    window = std::make_unique<QWidget>();
    window->resize(820, 520);
    strip = new TKelpoImagesFrame(window.get());
    strip->SetDataSet(&dm->Delo, &dm->DSDelo);
    strip->setGeometry(0, 0, 800, 500);
    window->show();
  }
  ~Fixture() {
    window.reset();
    dm.reset();
    SetProgramFolder(QString());
  }
  QString Path() const { return dir.filePath(QStringLiteral("job.fdb")); }

  // 1,000 pages of 256 KB with real thumbnails, in one transaction.
  void AddBigRecord() {
    db::Transaction tr(dm->ibase, db::Transaction::WriteOptions());
    db::Query q(dm->ibase, &tr);
    q.SetSQL(QStringLiteral(
        "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,SMALL_IMAGE) "
        "values (gen_uuid(),CHAR_TO_UUID(:R),1,:S,3000,4000,:NOM,:O,:SMALL)"));
    QByteArray original(256 * 1024, '\0');
    for (int i = 0; i < kPages; ++i) {
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(original.data()), original.size() / 4);
      QImage thumb(100, 75, QImage::Format_RGB32);
      thumb.fill(QColor::fromHsv(i % 360, 120, 220));
      q.Close();
      q.ParamByName(QStringLiteral("R")).SetString(QLatin1String(kBigRecord));
      q.ParamByName(QStringLiteral("S")).SetInteger(int(original.size()));
      q.ParamByName(QStringLiteral("NOM")).SetInteger(i + 1);
      q.ParamByName(QStringLiteral("O")).SetBytes(original);
      q.ParamByName(QStringLiteral("SMALL")).SetBytes(EncodeJpeg(thumb, 80));
      q.ExecQuery();
    }
    q.Close();
    tr.Commit();
  }

  // The record's pages deleted and their space given back, so that every pass of the adding
  // bench writes into a file of the same size.
  void ClearRecord(const char* key) {
    for (const QString& sql : {QStringLiteral("delete from IMAGES where GUID_REC=CHAR_TO_UUID('%1')"),
                               QStringLiteral("select count(*) from IMAGES where GUID_REC=CHAR_TO_UUID('%1')")}) {
      dm->WQuery.Close();
      dm->WQuery.SetSQL(sql.arg(QLatin1String(key)));
      dm->WQuery.ExecQuery();
      dm->WQuery.Close();
    }
  }

  void ShowRecord(const char* key) {
    strip->ExitFrame();
    dm->Delo.Locate(QStringLiteral("GUID"), QLatin1String(key));
    strip->ParentGuid.clear();  // the next ShowFrame loads again
    strip->ShowFrame();
  }
};

// Made on first use; freed in main while the application object still exists.
std::unique_ptr<Fixture> g_fixture;

Fixture& Shared() {
  if (!g_fixture) g_fixture = std::make_unique<Fixture>();
  return *g_fixture;
}

// The plain side: an attachment of its own on the client interface.
struct Plain {
  IMaster* master = fb_get_master_interface();
  ThrowStatusWrapper st{master->getStatus()};
  IProvider* prov = master->getDispatcher();
  IAttachment* att = nullptr;

  Plain() {
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    const QByteArray path = Shared().Path().toUtf8();
    att = prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
  }
  ~Plain() {
    att->detach(&st);
    st.dispose();
  }
  ITransaction* Start(bool write) {
    IXpbBuilder* tpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    for (int tag : {write ? isc_tpb_write : isc_tpb_read, isc_tpb_nowait, isc_tpb_read_committed, isc_tpb_rec_version})
      tpb->insertTag(&st, tag);
    ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    return tra;
  }
  ISC_QUAD PutBlob(ITransaction* tra, const QByteArray& bytes) {
    ISC_QUAD id;
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    for (qsizetype pos = 0; pos < bytes.size(); pos += 65535)
      blob->putSegment(&st, unsigned(std::min<qsizetype>(65535, bytes.size() - pos)), bytes.constData() + pos);
    blob->close(&st);
    return id;
  }
  QByteArray GetBlob(ITransaction* tra, ISC_QUAD* id) {
    IBlob* blob = att->openBlob(&st, tra, id, 0, nullptr);
    QByteArray bytes;
    char seg[65535];
    unsigned got = 0;
    for (;;) {
      const int rc = blob->getSegment(&st, sizeof seg, seg, &got);
      if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT) break;
      bytes.append(seg, got);
    }
    blob->close(&st);
    return bytes;
  }
};

// Messages with fixed layouts, coerced through the metadata builder.
struct Message {
  IMessageMetadata* meta = nullptr;
  std::vector<unsigned char> buf;
  Message(Plain& p, IMessageMetadata* in) {
    meta = in;
    buf.assign(meta->getMessageLength(&p.st), 0);
  }
  ~Message() { meta->release(); }
  template <typename T>
  void Set(Plain& p, unsigned i, const T& v) {
    std::memcpy(&buf[meta->getOffset(&p.st, i)], &v, sizeof v);
    std::memset(&buf[meta->getNullOffset(&p.st, i)], 0, 2);
  }
  void SetText(Plain& p, unsigned i, const char* text) {
    const unsigned short len = static_cast<unsigned short>(std::strlen(text));
    std::memcpy(&buf[meta->getOffset(&p.st, i)], &len, 2);
    std::memcpy(&buf[meta->getOffset(&p.st, i) + 2], text, len);
    std::memset(&buf[meta->getNullOffset(&p.st, i)], 0, 2);
  }
  template <typename T>
  T Get(Plain& p, unsigned i) const {
    T v;
    std::memcpy(&v, &buf[meta->getOffset(&p.st, i)], sizeof v);
    return v;
  }
  bool Null(Plain& p, unsigned i) const {
    short n;
    std::memcpy(&n, &buf[meta->getNullOffset(&p.st, i)], 2);
    return n != 0;
  }
};

// Read the file, decode it at the thumbnail's DCT scale, scale to 100, encode at 80, insert
// both blobs in one statement, commit.
void PlainAdd(Plain& p, IStatement* insert, Message& in, const QString& path, int nom) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  QSize full;
  const QImage decoded = DecodeJpegScaled(bytes, kThumbnailSide, &full);
  const QByteArray small =
      EncodeJpeg(decoded.scaled(100, std::max(1, 100 * full.height() / full.width()), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation),
                 80);
  ITransaction* tra = p.Start(true);
  in.Set(p, 0, p.PutBlob(tra, bytes));
  in.Set(p, 1, p.PutBlob(tra, small));
  in.Set(p, 2, int(bytes.size()));
  in.Set(p, 3, full.height());
  in.Set(p, 4, full.width());
  in.Set(p, 5, nom);
  insert->execute(&p.st, tra, in.meta, in.buf.data(), nullptr, nullptr);
  tra->commit(&p.st);
}

void AddScans(benchmark::State& state) {
  Fixture& f = Shared();
  Plain p;
  ITransaction* prep = p.Start(false);
  IStatement* insert = p.att->prepare(
      &p.st, prep, 0,
      (QStringLiteral("insert into IMAGES (GUID,GUID_REC,ID_TYPE,ORIGINAL_IMAGE,SMALL_IMAGE,FILESIZE,HEIGHT,WIDTH,NOM) "
                      "values (gen_uuid(),CHAR_TO_UUID('") +
       QLatin1String(kBaselineRecord) + QStringLiteral("'),1,?,?,?,?,?,?)"))
          .toUtf8()
          .constData(),
      3, IStatement::PREPARE_PREFETCH_METADATA);
  prep->commit(&p.st);
  Message in(p, insert->getInputMetadata(&p.st));
  f.ShowRecord(kAddRecord);
  double fullDecodeMs = 0;
  for (auto _ : state) {
    // Each pass adds the 20 scans; the pages of a pass are deleted after it, untimed.
    const bench::SideBySideFigures sides = bench::RunSideBySide(
        [&] {
          const double ms = bench::TimeMs([&] {
            for (const QString& scan : f.scans) f.strip->AddFile(scan);
          });
          f.ClearRecord(kAddRecord);
          return ms;
        },
        [&] {
          int nom = 0;
          const double ms = bench::TimeMs([&] {
            for (const QString& scan : f.scans) PlainAdd(p, insert, in, scan, ++nom);
          });
          f.ClearRecord(kBaselineRecord);
          return ms;
        });
    bench::PutSideBySide(state, sides, "strip", "plain");  // goal: ratio at most 1.2
    QFile file(f.scans[0]);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    fullDecodeMs = bench::TimeMs([&] { benchmark::DoNotOptimize(DecodeJpeg(bytes)); });
  }
  insert->free(&p.st);
  state.counters["one_full_decode_ms"] = fullDecodeMs;
}

// The rows whose cells the strip's view shows.
std::vector<int> VisibleRows(QListView* view) {
  std::vector<int> rows;
  const QRect area = view->viewport()->rect();
  for (int r = 0; r < view->model()->rowCount(); ++r)
    if (view->visualRect(view->model()->index(r, 0)).intersects(area)) rows.push_back(r);
  return rows;
}

// Every visible cell has its decoded picture (opaque), not the blank cell of a pending decode.
bool AllShown(QListView* view, const std::vector<int>& rows) {
  for (int r : rows) {
    const QImage image = view->model()->index(r, 0).data(Qt::DecorationRole).value<QImage>();
    if (image.isNull() || image.pixelColor(image.width() / 2, image.height() / 2).alpha() == 0) return false;
  }
  return true;
}

// The count, the light select of every row, and the thumbnails of the visible pages read and
// decoded, statements prepared once.
struct PlainOpen {
  Plain p;
  ITransaction* tra;
  IStatement *count, *light, *small;
  PlainOpen() {
    tra = p.Start(false);
    auto prepare = [&](const char* sql) { return p.att->prepare(&p.st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA); };
    count = prepare("select count(*),sum(FILESIZE) from IMAGES where GUID_REC=CHAR_TO_UUID(?)");
    light = prepare(
        "select FILESIZE, ID_TYPE, TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, HEIGHT, WIDTH, TRIM(UUID_TO_CHAR(GUID_REC)) "
        "as GUID_REC, ANNO from IMAGES where GUID_REC=CHAR_TO_UUID(?) order by NOM");
    small = prepare("select small_image from images where GUID=CHAR_TO_UUID(?)");
  }
  ~PlainOpen() {
    for (IStatement* s : {count, light, small}) s->free(&p.st);
    tra->commit(&p.st);
  }
  // The key parameter as VARCHAR: the engine describes CHAR_TO_UUID's argument as CHAR.
  IMessageMetadata* KeyInput(IStatement* s) {
    IMessageMetadata* in = s->getInputMetadata(&p.st);
    IMetadataBuilder* b = in->getBuilder(&p.st);
    in->release();
    b->setType(&p.st, 0, SQL_VARYING);
    IMessageMetadata* out = b->getMetadata(&p.st);
    b->release();
    return out;
  }
  void Run(int visible) {
    Message key(p, KeyInput(count));
    key.SetText(p, 0, kBigRecord);
    {
      Message out(p, count->getOutputMetadata(&p.st));
      IResultSet* rs = count->openCursor(&p.st, tra, key.meta, key.buf.data(), out.meta, 0);
      rs->fetchNext(&p.st, out.buf.data());
      rs->close(&p.st);
    }
    std::vector<QByteArray> guids;
    {
      Message out(p, light->getOutputMetadata(&p.st));
      IResultSet* rs = light->openCursor(&p.st, tra, key.meta, key.buf.data(), out.meta, 0);
      const unsigned guidOffset = out.meta->getOffset(&p.st, 2);
      while (rs->fetchNext(&p.st, out.buf.data()) == IStatus::RESULT_OK) {
        unsigned short len;
        std::memcpy(&len, &out.buf[guidOffset], 2);
        guids.emplace_back(reinterpret_cast<const char*>(&out.buf[guidOffset + 2]), len);
      }
      rs->close(&p.st);
    }
    Message smallKey(p, KeyInput(small));
    Message out(p, small->getOutputMetadata(&p.st));
    for (int i = 0; i < visible && i < int(guids.size()); ++i) {
      smallKey.SetText(p, 0, guids[i].constData());
      IResultSet* rs = small->openCursor(&p.st, tra, smallKey.meta, smallKey.buf.data(), out.meta, 0);
      rs->fetchNext(&p.st, out.buf.data());
      ISC_QUAD id = out.Get<ISC_QUAD>(p, 0);
      benchmark::DoNotOptimize(DecodeThumbnail(p.GetBlob(tra, &id)));
      rs->close(&p.st);
    }
  }
};

void OpenThousandPages(benchmark::State& state) {
  Fixture& f = Shared();
  std::unique_ptr<PlainOpen> made;
  try {
    made = std::make_unique<PlainOpen>();
  } catch (const FbException& e) {
    char text[1024];
    fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    state.SkipWithError(text);
    return;
  }
  PlainOpen& plain = *made;
  QListView* view = f.strip->ImageMView;
  // The strip opened once untimed: the plain side reads as many thumbnails as it shows.
  const auto openStrip = [&] {
    f.ShowRecord(kBigRecord);
    const std::vector<int> rows = VisibleRows(view);
    for (;;) {
      // A paint asks for the pictures of the visible cells, as the screen's would.
      benchmark::DoNotOptimize(view->viewport()->grab());
      if (AllShown(view, rows)) break;
      static_cast<TThumbnailModel*>(view->model())->Decoder().WaitForDone();
      QCoreApplication::processEvents();
    }
    return int(rows.size());
  };
  const int visible = openStrip();
  bool failed = false;
  for (auto _ : state) {
    const bench::SideBySideFigures sides = bench::RunSideBySide(
        [&] { return bench::TimeMs([&] { openStrip(); }); },
        [&] {
          return bench::TimeMs([&] {
            if (failed) return;
            try {
              plain.Run(visible);
            } catch (const FbException& e) {
              char text[1024];
              fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
              state.SkipWithError(text);
              failed = true;
            }
          });
        });
    bench::PutSideBySide(state, sides, "strip", "plain");  // goal: ratio at most 3
  }
  state.counters["visible"] = visible;
}

}  // namespace

BENCHMARK(AddScans)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenThousandPages)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  kelpo::bench::UseBenchEnvironment();
  QApplication app(argc, argv);
  kelpo::bench::RefuseDialogs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_fixture.reset();
  return 0;
}
