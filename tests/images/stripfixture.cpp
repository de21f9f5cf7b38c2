/*
 * Helpers for the page-strip tests: solid-colour JPEG and PNG bytes, a tick counter that shows
 * whether the event loop kept running during a call, and a fixture that builds a host form with
 * the strip bound to record 1. Pages reach the strip in two ways. WriteFile puts bytes into the
 * temporary folder, and they are dropped as file URLs through FileData and Drop. AddPage inserts
 * them straight into IMAGES. Pages reads IMAGES back over a connection opened per call, so the
 * check does not go through the strip's own datasets. SetUp must run first, because the view
 * helpers dereference strip.
 */
#include "images/stripfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/imaging/imageencoders.h"

namespace kelpo::test {

QByteArray JpegOf(int w, int h, QColor colour, int quality) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return EncodeJpeg(image, quality);
}

QByteArray PngOf(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return EncodePng(image);
}

// The timer fires only while some event loop runs inside run. A run that blocks without processing
// events gives count 0 and longest equal to total. Example: a 100 ms run with ticks near 10, 20,
// …, 100 ms gives count about 10 and longest about 10.
TTicks TicksDuring(const std::function<void()>& run, const std::function<void()>& onFirstTick) {
  TTicks t;
  QElapsedTimer clock;
  qint64 last = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The post-increment tests the count before this tick is added, so onFirstTick runs once, on
    // the first tick only.
    if (t.count++ == 0 && onFirstTick) onFirstTick();
    // last starts at 0, so the first gap is measured from the clock's start.
    t.longest = std::max(t.longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  clock.start();
  timer.start();
  run();
  t.total = clock.elapsed();
  // Closes the gap from the final tick to the end of run, so a freeze after the last tick still
  // shows in longest.
  t.longest = std::max(t.longest, t.total - last);
  return t;
}

void StripTest::SetUp() {
  FrameDbTest::SetUp();
  // Nothing below should run on top of a base setup that failed fatally.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(files_.isValid());
  AddFile(1, 1, QStringLiteral("первое"));
  AddFile(2, 2, QStringLiteral("второе"));
  // Delo is reread before Locate, then stands on the row with Key(1), the record AddPage writes to
  // and Pages reads by default.
  dm_->Delo.Reopen();
  ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(1)));
  form = new HostForm(window_.get());
  form->setGeometry(0, 0, 860, 580);
  form->SetDataSet(&dm_->Delo, &dm_->DSDelo);
  strip = new TKelpoImagesFrame(form);
  strip->setObjectName(QStringLiteral("imfr1"));
  strip->ShowAnPanel = true;
  strip->SetDataSet(&dm_->Delo, &dm_->DSDelo);
  strip->setGeometry(0, 60, 800, 500);
  window_->show();
  form->ShowFrame();
  form->show();
  strip->show();
  strip->ShowFrame();
}

QString StripTest::WriteFile(const QString& name, const QByteArray& bytes) {
  QFile f(files_.filePath(name));
  // A failed open is recorded as a non-fatal failure naming the file; the path is still returned.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
  f.write(bytes);
  return f.fileName();
}

void StripTest::AddPage(int key, int nom, int type, const QByteArray& original, const QByteArray& small) {
  db::Query& q = dm_->WQuery;
  // Closing first leaves no earlier statement of the shared WQuery open when the SQL is replaced.
  q.Close();
  q.SetSQL(QStringLiteral(
      "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,SMALL_IMAGE) "
      "values (CHAR_TO_UUID(:GUID),CHAR_TO_UUID(:GUID_REC),:ID_TYPE,:FILESIZE,0,0,:NOM,:ORIGINAL_IMAGE,:SMALL_IMAGE)"));
  // Page keys are offset by 100, so AddPage(1, …) stores Key(101) and stays clear of the record
  // keys 1 and 2.
  q.ParamByName(QStringLiteral("GUID")).SetString(Key(100 + key));
  q.ParamByName(QStringLiteral("GUID_REC")).SetString(Key(1));
  q.ParamByName(QStringLiteral("ID_TYPE")).SetInteger(type);
  // FILESIZE is the length of original, e.g. 2048 bytes gives 2048; HEIGHT and WIDTH are stored as
  // 0 by the statement.
  q.ParamByName(QStringLiteral("FILESIZE")).SetInteger(int(original.size()));
  q.ParamByName(QStringLiteral("NOM")).SetInteger(nom);
  q.ParamByName(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(original);
  q.ParamByName(QStringLiteral("SMALL_IMAGE")).SetBytes(small);
  q.ExecQuery();
  q.Close();
}

std::vector<PageRow> StripTest::Pages(int record) {
  // A connection of its own per call, so what the strip committed is read independently of the
  // data module.
  db::Database database;
  database.SetDatabaseName(JobPath());
  database.SetUserName(QStringLiteral("SYSDBA"));
  database.SetPassword(QStringLiteral("masterkey"));
  database.SetCharSet(QStringLiteral("UTF8"));
  database.SetSqlDialect(3);
  database.Open();
  std::vector<PageRow> rows;
  {
    // Scoped so the query and its read transaction end before the connection closes below.
    db::Transaction tr(database, db::Transaction::ReadOptions());
    db::Query q(database, &tr);
    q.SetSQL(QStringLiteral(
        "select TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, ID_TYPE, FILESIZE, HEIGHT, WIDTH, ORIGINAL_IMAGE, SMALL_IMAGE "
        "from IMAGES where GUID_REC=CHAR_TO_UUID(:R) order by NOM"));
    q.ParamByName(QStringLiteral("R")).SetString(Key(record));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
      PageRow r;
      r.guid = q.FieldByName(QStringLiteral("GUID")).AsString();
      // NULL numbers read as 0.
      r.nom = q.FieldByName(QStringLiteral("NOM")).AsIntegerOr(0);
      r.type = q.FieldByName(QStringLiteral("ID_TYPE")).AsIntegerOr(0);
      r.size = q.FieldByName(QStringLiteral("FILESIZE")).AsIntegerOr(0);
      r.height = q.FieldByName(QStringLiteral("HEIGHT")).AsIntegerOr(0);
      r.width = q.FieldByName(QStringLiteral("WIDTH")).AsIntegerOr(0);
      r.original = q.FieldByName(QStringLiteral("ORIGINAL_IMAGE")).AsBytes();
      // small stays a null QByteArray for a NULL column, so tests can tell NULL from empty with
      // isNull.
      if (!q.FieldByName(QStringLiteral("SMALL_IMAGE")).IsNull()) r.small = q.FieldByName(QStringLiteral("SMALL_IMAGE")).AsBytes();
      rows.push_back(r);
    }
    q.Close();
  }
  database.Close();
  return rows;
}

std::vector<int> StripTest::Noms(int record) {
  std::vector<int> noms;
  // Same ascending NOM order as Pages, e.g. {1, 2, 3}.
  for (const PageRow& r : Pages(record)) noms.push_back(r.nom);
  return noms;
}

QWidget* StripTest::Viewport() const { return strip->ImageMView->viewport(); }

// visualRect is in viewport coordinates, the same frame the clicks and drag events use.
QPoint StripTest::CellCenter(int row) const { return View()->visualRect(View()->model()->index(row, 0)).center(); }

void StripTest::ClickThumbnail(int row) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCenter(row)); }

Qt::DropAction StripTest::Drop(const QMimeData& data, QPoint pos, Qt::DropActions possible, Qt::DropAction proposed) {
  // The platform proposes from the modifiers, as a user's Shift asks for a move.
  const Qt::KeyboardModifiers keys = proposed == Qt::MoveAction   ? Qt::ShiftModifier
                                     : proposed == Qt::LinkAction ? Qt::AltModifier
                                                                  : Qt::ControlModifier;
  QDragEnterEvent enter(pos, possible, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(Viewport(), &enter);
  // A refused enter or move ends the sequence, as a real drag would never reach the drop.
  if (!enter.isAccepted()) return Qt::IgnoreAction;
  QDragMoveEvent move(pos, possible, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(Viewport(), &move);
  if (!move.isAccepted()) return Qt::IgnoreAction;
  QDropEvent drop(QPointF(pos), possible, &data, Qt::LeftButton, keys);
  // Confirms that the chosen modifiers make Qt propose the wanted action before the drop is sent.
  EXPECT_EQ(drop.proposedAction(), proposed);
  QApplication::sendEvent(Viewport(), &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QMimeData* StripTest::FileData(const QStringList& paths) {
  // The caller owns the returned object; an empty path list gives an empty URL list.
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  return data;
}

}  // namespace kelpo::test
