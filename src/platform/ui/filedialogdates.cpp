/*
 * Puts a proxy between Qt's own file dialog and its file system model, and that proxy rewrites
 * only the display text of the date column. The function then widens that column in the dialog's
 * detail view so that a sample date fits.
 */
#include "platform/ui/filedialogdates.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace kelpo {
namespace {

constexpr int kDateColumn = 3;  // the file system model's "Date Modified"

QString DateText(const QDateTime& time) { return QLocale().toString(time, QLocale::ShortFormat); }

class LocalDates final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Other roles, other columns and a source model that is not a QFileSystemModel keep the source's
  // own data.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kDateColumn)
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return DateText(files->lastModified(mapToSource(index)));
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

void ShowLocalDates(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new LocalDates(&dialog));
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!details) return;
  QHeaderView* header = details->header();
  // Wide enough for the longest date, whatever width the dialog remembered from last time.
  const QString widest = DateText(QDateTime(QDate(2000, 12, 28), QTime(20, 48)));
  const int needed = header->fontMetrics().horizontalAdvance(widest) + 4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
  header->setMinimumSectionSize(qMin(header->minimumSectionSize(), needed));
  // The date is the last column; while it stretched, it would take whatever width remains rather
  // than the width set below.
  header->setStretchLastSection(false);
  header->resizeSection(kDateColumn, qMax(header->sectionSize(kDateColumn), needed));
}

}  // namespace kelpo
