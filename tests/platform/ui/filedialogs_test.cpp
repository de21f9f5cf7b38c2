#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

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
    EXPECT_TRUE(FileDialogs().getSaveFileName(QString(), QString(), filter, QLatin1String(c.suffix)).isEmpty());
    EXPECT_EQ(shown, QLatin1String(c.shown));
  }
  SetFileDialogService(&test::TestFileDialogs());
}
