#pragma once

// `lumaro-station report LOG.jsonl... [--csv FILE] [--html FILE]`: the shift's summary on
// the output, and when asked one CSV row per device and one HTML page.

#include <QStringList>

#include <cstdio>

namespace station {

// Runs the subcommand on the arguments after "report". Exit code: 0 done (damaged lines
// are counted and named, never fatal), 1 a record could not be read or an output not
// written, 2 an unusable command line.
int runReport(const QStringList& arguments, std::FILE* out, std::FILE* err);

} // namespace station
