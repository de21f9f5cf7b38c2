#pragma once
// The index that serves the file list's order (KATALOG (DNOM, DLITER)): without it every
// opening of the list sorts the whole table. The template has it; files made before it was
// there get it the first time they are opened.
#include <QString>

namespace kelpo {

namespace db {
class Database;
}

inline const QString kFileOrderIndex = QStringLiteral("KATALOG_DNOM_DLITER");

// True when KATALOG has an ascending index on exactly (DNOM, DLITER), whatever its name.
bool HasFileOrderIndex(db::Database& db);

// Creates the index when the file lacks it. A file that cannot take it (read-only, another
// program holding the table) stays as it is: the list is then only slower, so nothing is
// said and false is returned.
bool EnsureFileOrderIndex(db::Database& db);

}  // namespace kelpo
