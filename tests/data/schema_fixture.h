#pragma once
// A fresh copy of the built template Templates/kelpo10.fdb in a temporary folder for each
// test, reached through isql.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "data/isqlrunner.h"

namespace kelpo::test {

// The built template in the program folder.
QString TemplatePath();

// A key text that tests can write and recognise: n in the last group, e.g.
// "00000000-0000-0000-0000-000000000007".
QString Key(int n);

// SQL literal of a key: CHAR_TO_UUID('...').
QString KeyLiteral(int n);

class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs the script and fails the test (with isql's message) when it fails.
  IsqlResult exec(const QString& script);
  // Integer value of a one-value select; fails the test when the select fails.
  qint64 count(const QString& select);

  QTemporaryDir dir_;
  IsqlRunner db_;
};

}  // namespace kelpo::test
