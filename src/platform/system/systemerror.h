#pragma once
// The operating system's error numbers in Russian, for every message that names why a file or
// folder could not be made, read or written (strerror and Qt's errorString speak English here).
// The one place where error numbers become text.
#include <QString>

namespace kelpo {

// The text for errno value err, in lower case to follow a colon: the common causes by name, any
// other as "системная ошибка № n". After a failed write through Qt, pass errno as the failing
// call left it (take it before any other call).
QString SystemErrorText(int err);

}  // namespace kelpo
