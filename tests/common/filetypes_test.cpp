/*
 * Checks the file-type table, with 23 entries and IDs 1 to 23 in a fixed order. It also checks
 * that FileTypeExt and FileTypeByExt invert each other, and the Latin-only case mapping they rely
 * on.
 */
#include <gtest/gtest.h>

#include <QString>

#include "common/filetypes.h"

using namespace kelpo;

TEST(FileTypes, TableRunsFromJpgToXlsxInOrder) {
  const char* expected[] = {"JPG", "JPEG", "GIF", "PNG",  "TIF", "TIFF", "PDF", "TXT",
                            "RTF", "DOC",  "XLS", "ODT",  "ODS", "DXF",  "DWG", "HTML",
                            "HTM", "MHT",  "WAV", "MP3",  "AVI", "DOCX", "XLSX"};
  ASSERT_EQ(FileTypes.size(), std::size(expected));
  for (int i = 0; i < int(FileTypes.size()); ++i) {
    // IDs are position plus one, so code 1 is JPG, 23 is XLSX and 0 is no type.
    EXPECT_EQ(FileTypes[i].ID, i + 1);
    EXPECT_EQ(FileTypes[i].Ext, QLatin1String(expected[i]));
    // every code and extension maps back to itself
    EXPECT_EQ(FileTypeExt(i + 1), expected[i]);
    EXPECT_EQ(FileTypeByExt(expected[i]), i + 1);
  }
}

TEST(FileTypes, FileTypeExtOutsideTheTableIsEmpty) {
  for (int code : {0, 24, -1, -2147483647 - 1, 2147483647}) EXPECT_EQ(FileTypeExt(code), QString()) << code;
}

TEST(FileTypes, FileTypeByExt) {
  // FileTypeByExt trims surrounding whitespace, drops every dot and folds Latin case, so "J.P.G"
  // gives 1 and "..tiff." gives 6. An inner space, or a name unknown after dropping the dots (such
  // as "targz"), gives 0.
  const struct {
    QString ext;
    int code;
  } cases[] = {
      {".jpg", 1},    {"jpg", 1},     {"JPG", 1},         {"  .Jpg  ", 1},   {"\t.jpg\r\n", 1},
      {".jpeg", 2},   {"J.P.G", 1},   {"..tiff.", 6},     {"docx", 22},      {".XlSx", 23},
      {"tar.gz", 0},  {"", 0},        {".", 0},           {"j pg", 0},       {"exe", 0},
      {"htm", 17},    {"html", 16},
      // only Latin letters fold: Cyrillic look-alikes and the Turkish dotless i do not match
      {QStringLiteral("јрg"), 0},     {QStringLiteral("ТХТ"), 0}, {QStringLiteral("tıf"), 0},
      {QStringLiteral("ｊｐｇ"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTypeByExt(c.ext), c.code) << c.ext.toStdString();
}

TEST(FileTypes, LatinCaseMappingLeavesOtherLettersAlone) {
  EXPECT_EQ(UpperLatin(QStringLiteral("abz.AZ-файл-ä")), QStringLiteral("ABZ.AZ-файл-ä"));
  EXPECT_EQ(LowerLatin(QStringLiteral("ABZ.az-ФАЙЛ-Ä")), QStringLiteral("abz.az-ФАЙЛ-Ä"));
}
