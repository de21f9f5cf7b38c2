#pragma once
// Whether a path may be read as a file: only regular files are, a symbolic link being read like
// what it points to. Pipes, devices and folders would block a read or give nothing sensible.
// Any thread.
#include <QString>

namespace kelpo {

// Empty when path is a regular file (directly or through symbolic links); otherwise why it is
// not read, in Russian for a message that lists skipped files ("ссылка на папку", "канал
// (FIFO)", "ссылка никуда не ведёт", "ссылки замкнуты в кольцо" ...).
QString NotRegularFileReason(const QString& path);

// A plain folder, not a link to one: listings pass over it without naming it.
bool IsPlainFolder(const QString& path);

}  // namespace kelpo
