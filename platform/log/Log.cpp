// The log's sinks: standard error, the log file, observers; every line redacted first.
#include "platform/log/Log.h"
