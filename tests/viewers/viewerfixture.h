#pragma once
// Shared by the viewer tests: a page owner that records what the viewers store, a private
// program folder for the temporary copies, and the attachment files the tests show (made
// here with QPdfWriter, ffmpeg and LibreOffice).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class QWidget;

#include "support/tempprogramfolder.h"
#include "viewers/viewerowner.h"

namespace kelpo::test {

// Stands for the page strip: records every SaveStream and reload.
struct RecordingOwner : TViewerOwner {
  struct Saved {
    QByteArray bytes;
    QString guid;
  };
  bool SaveStream(const QByteArray& stream, const QString& guid) override {
    if (fail) throw std::runtime_error("Страница удалена");
    saves.push_back({stream, guid});
    return true;
  }
  void ViewPicFromBase() override { ++reloads; }
  QString SelectedGuid() const override { return selected; }

  std::vector<Saved> saves;
  int reloads = 0;
  QString selected = QStringLiteral("PAGE-1");
  bool fail = false;  // SaveStream throws, as the strip does for a page that is gone
};

// Takes the file URLs that the program hands to the system's default program.
class UrlOpener : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The files of the private temporary folder (names only, sub-folders included).
  static QStringList TempFiles();

  TempProgramFolder folder_;
  RecordingOwner owner_;
};

QByteArray ReadFile(const QString& path);
// Types text into w key by key, as a keyboard does (any letters, not only ASCII).
// A PDF of pageCount pages from QPdfWriter, each page saying "Страница n".
QByteArray MakePdf(int pageCount);
// A media file made by ffmpeg once per run: "avi" (1 s MJPEG), "mp3", "wav" (1 s tone).
// Empty when ffmpeg failed.
QByteArray MediaFile(const QString& ext);
// Whether LibreOffice is installed (the office tests then convert real files).
bool HaveOffice();
// An office file made by LibreOffice once per run from a text ("docx") or a CSV ("xlsx",
// "xls"); empty without LibreOffice.
QByteArray OfficeFile(const QString& ext);
// The text LibreOffice reads from file (converted to plain UTF-8 text).
QString OfficeText(const QString& file);

}  // namespace kelpo::test
