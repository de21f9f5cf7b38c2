#pragma once
// The question when a record about to be saved was changed by another user since it was read
// (the connection's changed-row handler): write the typing over it, or take the stored record.
#include "platform/db/database.h"

namespace kelpo {

extern const char* const kRecordChangedText;

// "Да" writes over the other user's change; "Нет" (and a box closed without a button, or no box
// at all while the program ends) takes the stored record: nothing is written.
db::Database::ChangedRowChoice AskChangedRecord();

}  // namespace kelpo
