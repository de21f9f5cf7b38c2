#pragma once
// Running report templates: the PHP command-line interpreter turns a template into an HTML
// page, and the placeholders of a report's parameter string are filled in. User-interface
// thread only.
#include <QString>

#include "common/vars.h"

namespace kelpo {

// Runs Template through the interpreter (the program "php", with PHP/ of the program folder as
// working folder and its php.ini) and writes its standard output to a new file in the private
// temporary folder. The interpreter gets, as separate arguments:
//   -c php.ini -f Template -- DbName User "" <"1" for Preview, else "0"> <filled Params…>
// The password is not among them (every local user can read a process's arguments): it comes
// in the variable KELPO_PASSWORD of the environment, which only the same user can read; its
// argument stays, empty, so that the later ones keep their places. The filled parameters are split into arguments at blanks outside double quotes. No shell is
// involved, so blanks, quotes and "$" in any value reach the template as they are. Its
// environment is the program's (FIREBIRD among it) plus KELPO_PASSWORD and KELPO_TEMP, the
// private temporary folder, where a template may put the pictures of its page.
//
// While the interpreter runs the wait window shows and the windows keep painting, but user
// input is held back. HtmlFile is the output file once the interpreter ran, else empty.
// Returns true when the template ended with exit code 0 and wrote something; otherwise the
// user has seen why (the interpreter's error output) or cancelled the interval it asks for.
bool RunPhpReport(const QString& Template, const QString& DbName, const QString& User, QString& HtmlFile,
                  bool Preview, const QString& Params, const QString& Password);

// Params with ":IDA" (any letter case) replaced by CurIDA; when ":I1" and ":I2" both occur
// (exact case) they are replaced (any letter case, ":I1" first) by the ends of an interval:
// 1 and 20 for a preview, else what the user enters in TIntegerIntervalForm. False when the
// user cancelled the interval: then nothing is to run.
bool FillReportParams(const QString& Params, bool Preview, QString& Result);

// The query string with which the full system asks its report server for a report; server
// is that system's server connection (database path, user, password). The three values are
// percent-encoded so that "&", "#" or blanks in them cannot break the query; every blank of
// the rest is removed. The query holds the password: it is never written to a log. False when
// the user cancelled the interval.
bool MakeReportUrl(const QString& Params, bool Preview, QString& Query, const TConParams& server);

}  // namespace kelpo
