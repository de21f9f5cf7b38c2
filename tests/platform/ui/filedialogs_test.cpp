/*
 * Drives the real Qt file dialogs through FileDialogs() with the scripted service switched off,
 * and puts the scripted one back at the end of each test. Each call runs a modal loop, so a
 * zero-delay timer set before the call acts on the dialog once it is shown. The timer reads what
 * the test needs and rejects the dialog, which makes the call return. One test checks which name
 * filter a save dialog starts on for a given default suffix; the other checks the date column of
 * the detail view in each kind of dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "platform/ui/filedialogs.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

using namespace kelpo;

// The real save dialog opens on the filter that names the page's own format, whatever the
// filter's position or the suffix's letter case.
TEST(FileDialogs, SaveDialogOpensOnTheFilterOfTheDefaultSuffix) {
  const QString filter = QStringLiteral("JPG (*.jpg *.jpeg);;GIF (*.gif);;PNG (*.png);;TIFF (*.tif *.tiff)");
  struct Case {
    const char* suffix;
    const char* shown;
  } cases[] = {{"png", "PNG (*.png)"}, {"TIF", "TIFF (*.tif *.tiff)"}, {"jpeg", "JPG (*.jpg *.jpeg)"},
               {"bmp", "JPG (*.jpg *.jpeg)"}};
  SetFileDialogService(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = dialog->selectedNameFilter();
      dialog->reject();
    });
    // A rejected dialog returns an empty name.
    EXPECT_TRUE(FileDialogs().getSaveFileName(QString(), QString(), filter, QLatin1String(c.suffix)).isEmpty());
    EXPECT_EQ(shown, QLatin1String(c.shown));
  }
  SetFileDialogService(&test::TestFileDialogs());
}

// Every file dialog of the program shows its date column in the program's (Russian) locale,
// short date and time, in a column wide enough for the whole text.
TEST(FileDialogs, DatesAreRussianAndWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("опись")));
  QFile file(folder.filePath(QStringLiteral("дело.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.flush();
  // A fixed modification time makes the exact short-format text known: 12.12.2021 21:48.
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2021, 12, 12), QTime(21, 48, 17)), QFileDevice::FileModificationTime));
  file.close();

  SetFileDialogService(nullptr);
  struct Case {
    const char* dialog;
    const char* item;  // the entry whose date is read
    std::function<void()> open;
  } cases[] = {
      {"open", "дело.txt", [&] { FileDialogs().getOpenFileName(QString(), folder.path(), QString()); }},
      {"open many", "дело.txt", [&] { FileDialogs().getOpenFileNames(QString(), folder.path(), QString()); }},
      {"save", "дело.txt", [&] { FileDialogs().getSaveFileName(QString(), folder.path(), QString(), QString()); }},
      {"folder", "опись", [&] { FileDialogs().getExistingDirectory(QString(), folder.path()); }},
  };
  const QRegularExpression dateAndTime(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d$"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    QString shown;
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // The date appears only in detail view, in column 3 of the tree.
      dialog->setViewMode(QFileDialog::Detail);
      auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      QModelIndex item;
      // The file system model fills in the background, so the rows are polled until the entry
      // appears; if it never does, shown stays empty and the checks below fail.
      QTest::qWaitFor([&] {
        const QAbstractItemModel* model = details->model();
        for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
          const QModelIndex name = model->index(row, 0, details->rootIndex());
          if (name.data().toString() == QString::fromUtf8(c.item)) item = name.siblingAtColumn(3);
        }
        return item.isValid();
      });
      if (item.isValid()) {
        shown = item.data().toString();
        width = details->header()->sectionSize(3);
        needed = details->header()->fontMetrics().horizontalAdvance(shown);
      }
      dialog->reject();
    });
    c.open();
    const QFileInfo info(folder.filePath(QString::fromUtf8(c.item)));
    EXPECT_EQ(shown, QLocale().toString(info.lastModified(), QLocale::ShortFormat));
    if (QString::fromUtf8(c.item) == QStringLiteral("дело.txt")) EXPECT_EQ(shown, QStringLiteral("12.12.2021 21:48"));
    EXPECT_TRUE(dateAndTime.match(shown).hasMatch()) << shown.toStdString();
    // The column must be strictly wider than its text, so the date is not elided.
    EXPECT_GT(width, needed);
  }
  SetFileDialogService(&test::TestFileDialogs());
}
