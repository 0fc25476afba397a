// The log: info, warning and error lines (to standard error, the log file and any observer), and the
// separate diagnostic stream that some generators write to standard output.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { info, warning, error };

// Every line passes through redact_secrets, with the secret and masked fields and the values set below, before it
// reaches any sink; a line longer than 64 KiB keeps its start and says how many bytes were left out, so that the
// log file stays within its files whatever a reply holds.
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

// A line of the diagnostic stream (standard output); not a log line.
void diagnostic(std::string_view text);

// Adds the log file "matka.log" in dir (created 0700 if missing), kept to four files of at most 1 MiB: when one is
// full it becomes matka.1.log and the oldest goes. Without it only standard error is written.
void open_file(const std::filesystem::path& dir);

// Which log lines also go to standard error: every line by default; a player's terminal gets warnings and errors
// only (info lines hold replies with the player's name and number); the headless driver turns it off and
// reports lines as JSON instead.
enum class StderrLines { none, warnings, all };
void set_stderr_lines(StderrLines lines);
void set_stderr_enabled(bool enabled);

// Whether diagnostic lines also go to standard output (on by default; off while the headless driver owns
// standard output for its JSON lines and reports them itself).
void set_stdout_enabled(bool enabled);

// Observers see every line after redaction, e.g. the headless driver and tests that capture the log.
using LineObserver = std::function<void(Level, std::string_view)>;
using DiagnosticObserver = std::function<void(std::string_view)>;
void set_line_observer(LineObserver observer);
void set_diagnostic_observer(DiagnosticObserver observer);

// The fields whose values no line carries. The platform knows no service: the layer that knows its replies sets
// them before the first line that could hold one.
void set_secret_fields(std::vector<std::string> names);

// The fields whose values lines show masked, only their last few characters readable.
void set_masked_fields(std::vector<std::string> names);

// A text that no later line carries, wherever it stands in the line (under any key, inside a message, escaped);
// the latest few of these are kept. An empty text is ignored.
void hide_value(std::string value);

}
