#pragma once
// The file-type codes stored with every page image and attached file (IMAGES.ID_TYPE) and
// their extensions. Code 0 stands for an extension that is not in the table; codes 1 to 6
// are the pictures, the only ones an image view can show.
#include <QLatin1String>
#include <QString>
#include <array>

namespace kelpo {

struct TFileType {
  int ID;
  QLatin1String Ext;  // upper case, without a dot
};

// Searched in this order; constant data, usable from any thread.
inline constexpr std::array<TFileType, 23> FileTypes{{
    {1, QLatin1String("JPG")},   {2, QLatin1String("JPEG")}, {3, QLatin1String("GIF")},
    {4, QLatin1String("PNG")},   {5, QLatin1String("TIF")},  {6, QLatin1String("TIFF")},
    {7, QLatin1String("PDF")},   {8, QLatin1String("TXT")},  {9, QLatin1String("RTF")},
    {10, QLatin1String("DOC")},  {11, QLatin1String("XLS")}, {12, QLatin1String("ODT")},
    {13, QLatin1String("ODS")},  {14, QLatin1String("DXF")}, {15, QLatin1String("DWG")},
    {16, QLatin1String("HTML")}, {17, QLatin1String("HTM")}, {18, QLatin1String("MHT")},
    {19, QLatin1String("WAV")},  {20, QLatin1String("MP3")}, {21, QLatin1String("AVI")},
    {22, QLatin1String("DOCX")}, {23, QLatin1String("XLSX")},
}};

// Whether the code is one of the pictures (1 to 6).
constexpr bool IsPictureType(int code) { return code >= 1 && code <= 6; }

// The upper-case extension of the first row with this code; empty for a code not in the table.
QString FileTypeExt(int code);

// The code of an extension: every "." is removed, Latin letters a-z are upper-cased (any
// other letter is compared as it stands), leading and trailing blanks and control characters
// are trimmed; 0 when no row matches.
int FileTypeByExt(const QString& ext);

// Latin letters a-z to upper case; every other character (Cyrillic included) unchanged.
QString UpperLatin(const QString& text);
// Latin letters A-Z to lower case; every other character unchanged.
QString LowerLatin(const QString& text);

}  // namespace kelpo
