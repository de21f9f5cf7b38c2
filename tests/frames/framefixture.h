#pragma once
// A job file made from the built template in a temporary program folder, opened by the main
// data module (BaseDM and KelpoDM point at it), with a window to put frames in. Rows are
// written with SQL; what reached the file is read back over a connection of its own.
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <memory>

#include "data/kelpodmod.h"
#include "support/tempprogramfolder.h"

namespace kelpo {
class TPatternLabel;
}

namespace kelpo::test {

// "00000000-0000-0000-0000-00000000000n".
QString Key(int n);

// The value of a status line's parameter; "<unset>" when it was never set.
QString StatusParam(const TPatternLabel* label, const char* name);

class FrameDbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString JobPath() const { return folder_->path(QStringLiteral("job.fdb")); }
  // Runs a statement on the data module's writing query (committed).
  void Exec(const QString& sql);
  // An archival file (KTYPE -1) with its number and note.
  void AddFile(int key, int dnom, const QString& prim);
  // A catalogue card of fond 1 with the given columns (SQL literals).
  void AddCard(int key, int dnom, const QString& prim, const QString& dliter = QStringLiteral("NULL"),
               const QString& lists = QStringLiteral("NULL"));
  // The first column of the first row of select, read over a new connection; "<null>" for
  // NULL, "<none>" without a row.
  QString ReadBack(const QString& select);

  std::unique_ptr<TempProgramFolder> folder_;
  std::unique_ptr<TKelpoDM> dm_;
  std::unique_ptr<QWidget> window_;  // owns the frames; goes before the data module
};

}  // namespace kelpo::test
