#include "data/changedrecord.h"

#include "platform/ui/dialogservice.h"

namespace kelpo {

const char* const kRecordChangedText = "Запись изменена другим пользователем";

db::Database::ChangedRowChoice AskChangedRecord() {
  const QString text = QString::fromUtf8(kRecordChangedText) +
                       QStringLiteral(
                           " после того, как вы её открыли.\r"
                           "«Да» — записать набранное вами поверх его изменений.\r"
                           "«Нет» — взять сохранённую запись, набранное будет отменено.");
  // "Да" writes over work another user has stored: Enter and Space never do that.
  return MessageDlg(text, MsgType::Warning, mbYes | mbNo, mbNo) == mbYes ? db::Database::ChangedRowChoice::Overwrite
                                                                     : db::Database::ChangedRowChoice::TakeStored;
}

}  // namespace kelpo
