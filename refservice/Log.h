// The service's own log: timestamped lines on standard error, safe to write from every worker thread.
#pragma once

#include <string_view>

namespace refservice::log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

// Tests and the benchmark silence the log so that thousands of requests do not flood the terminal.
void set_quiet(bool quiet);
// Lets a caller skip composing a line that would not be written.
bool quiet();

} // namespace refservice::log
