#pragma once
// The page strip on the "Файлы" tab of a small record form over the archival files of a job
// file, as the record forms will host it; files to add are made in a folder of their own, and
// what reached the database is read back over a connection of its own.
#include <QByteArray>
#include <QImage>
#include <QListView>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "frames/baseformframe.h"
#include "frames/framefixture.h"
#include "images/kelpoimagesframe.h"
#include "images/thumbnailview.h"

class QMimeData;

namespace kelpo::test {

// The form the strip sits on; counts the clicks on its RefreshBtn.
class HostForm : public TBaseFormFrame {
 public:
  using TBaseFormFrame::TBaseFormFrame;
  void RefreshBtnClick() override {
    ++refreshes;
    TBaseFormFrame::RefreshBtnClick();
  }
  int refreshes = 0;
};

struct PageRow {
  QString guid;
  int nom = 0;
  int type = 0;
  int size = 0;
  int height = 0;
  int width = 0;
  QByteArray original;
  QByteArray small;  // null for NULL
};

QByteArray JpegOf(int w, int h, QColor colour = Qt::darkGreen, int quality = 90);
QByteArray PngOf(int w, int h, QColor colour);

// The ticks of a 10 ms timer while run ran: a window that does not freeze keeps them going.
struct TTicks {
  int count = 0;
  qint64 longest = 0;  // the longest gap between two ticks, or from the start or to the end
  qint64 total = 0;    // how long run took
};
// onFirstTick, when given, runs at the first tick (inside whatever loop run keeps going).
TTicks TicksDuring(const std::function<void()>& run, const std::function<void()>& onFirstTick = {});

class StripTest : public FrameDbTest {
 protected:
  void SetUp() override;

  // Writes name into the files folder; returns its path.
  QString WriteFile(const QString& name, const QByteArray& bytes);
  QString FilePath(const QString& name) const { return files_.filePath(name); }
  // A page of record 1 written behind the strip's back, with key Key(100 + key).
  void AddPage(int key, int nom, int type, const QByteArray& original, const QByteArray& small = QByteArray());
  // The pages of record n in NOM order, read over a connection of its own.
  std::vector<PageRow> Pages(int record = 1);
  std::vector<int> Noms(int record = 1);

  QListView* View() const { return strip->ImageMView; }
  QWidget* Viewport() const;
  QPoint CellCenter(int row) const;
  // Clicks the thumbnail at row.
  void ClickThumbnail(int row);
  // Sends a drag enter, a move and a drop of data at pos to the thumbnails; returns the drop's
  // answer (IgnoreAction when it was refused).
  Qt::DropAction Drop(const QMimeData& data, QPoint pos, Qt::DropActions possible, Qt::DropAction proposed);
  // File URLs of paths.
  static QMimeData* FileData(const QStringList& paths);

  QTemporaryDir files_;
  HostForm* form = nullptr;
  TKelpoImagesFrame* strip = nullptr;
};

}  // namespace kelpo::test
