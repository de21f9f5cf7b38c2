#pragma once
// The operating system's error numbers in Russian, for messages that name why a file or folder
// could not be made (strerror speaks the system locale's language, usually English here).
#include <QString>

namespace kelpo {

// The text for errno value err: the common causes in Russian, any other as strerror gives it.
QString SystemErrorText(int err);

}  // namespace kelpo
