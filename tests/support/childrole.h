#pragma once
// A test executable can play a program of its own in a child process: started with the
// environment variable KELPO_CHILD_ROLE naming a registered role, its main() blocks the ending
// signals as the program's main does (before any thread starts), makes the application object
// and runs the role instead of the tests; the role's result is the exit code. Roles talk to the
// test on standard output (and read standard input).
#include <QByteArray>
#include <QProcessEnvironment>
#include <functional>

class QProcess;

namespace kelpo::test {

using ChildRole = std::function<int()>;

// For a static initializer: bool registered = RegisterChildRole("name", [] { ... });
bool RegisterChildRole(const char* name, ChildRole role);
// The role named, or an empty function.
ChildRole FindChildRole(const QByteArray& name);

// Starts this executable playing role, with env added to the test's environment (the program
// itself, or through wrapper, e.g. setpriv, with wrapperArgs before it).
void StartChildRole(QProcess& process, const QByteArray& role, const QProcessEnvironment& env,
                    const QString& wrapper = QString(), const QStringList& wrapperArgs = {});

}  // namespace kelpo::test
