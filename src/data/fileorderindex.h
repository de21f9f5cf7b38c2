#pragma once
// The indexes that serve the file list: its order (KATALOG (DNOM, DLITER)), without which every
// opening of the list sorts the whole table, and its end (the same descending), without which
// "Добавить" reads every file for max(DNOM) and a file saved at the end of the list is placed
// by sorting the table backwards. The template has both; files
// made before they were there get them the first time they are opened. (The card list's order
// index needs the stored card order columns of the template and so is not added to older files.)
#include <QString>

namespace kelpo {

namespace db {
class Database;
}

inline const QString kFileOrderIndex = QStringLiteral("KATALOG_DNOM_DLITER");
inline const QString kLastNumberIndex = QStringLiteral("KATALOG_DNOM_DESC");

// True when KATALOG has an ascending index on exactly (DNOM, DLITER), whatever its name.
bool HasFileOrderIndex(db::Database& db);
// True when KATALOG has a descending index on exactly (DNOM, DLITER), whatever its name.
bool HasLastNumberIndex(db::Database& db);

// Create the index when the file lacks it. A file that cannot take it (read-only, another
// program holding the table) stays as it is: the list is then only slower, so nothing is
// said and false is returned.
bool EnsureFileOrderIndex(db::Database& db);
bool EnsureLastNumberIndex(db::Database& db);

}  // namespace kelpo
