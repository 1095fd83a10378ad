#pragma once

// The last stage of console and log output. The OS layer owns one
// CompositeLogger and hands it every print and every error report; the
// composite fans each call out to the loggers it owns.

#include "core/error/error_macros.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdarg>

class Logger {
protected:
	// Whether output of that kind is switched on: print_error_messages for
	// errors, print_to_stdout otherwise. Every logger tests it again, so a
	// disabled stream stays silent whichever entry point was used.
	static bool is_stream_enabled(bool p_err);

	static bool flush_stdout_on_print;

public:
	// Writes one formatted message to the error or the output stream.
	virtual void logv(const char *p_format, va_list p_list, bool p_err) = 0;
	// Writes one error report: "<TYPE>: <text>" then "   at: <function> (<file>:<line>)",
	// where the text is the rationale when it has one, else the code.
	// The report's two lines, then each script backtrace that has frames.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});
	virtual ~Logger() {}

	// When set, standard output is flushed after every message.
	static void set_flush_stdout_on_print(bool p_flush);

	// logv on the output stream, when it is enabled.
	void log_format(const char *p_format, ...);
	// logv on the error stream, when it is enabled.
	void log_format_error(const char *p_format, ...);
};

// Writes to the process's standard output and standard error streams.
class StdLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override;
	virtual ~StdLogger() {}
};

class FileAccess;

// Writes to a log file. When it is created it keeps the previous log as a
// time-stamped backup beside it (stem, date "T" hour.minute.second, then
// the extension) and deletes the oldest backups beyond the limit.
class RotatedFileLogger : public Logger {
	String base_path;
	// Files kept, the current one included; at least 1.
	int32_t max_files = 1;
	Ref<FileAccess> file;

	void rotate_file();
	void remove_old_backups();

public:
	explicit RotatedFileLogger(const String &p_base_path, int32_t p_max_files = 10);

	void logv(const char *p_format, va_list p_list, bool p_err) override;

	// Removes the terminal escape sequences of rich output (ESC "[", digits
	// and ";", then one letter), which a log file should not hold.
	static String strip_escape_sequences(const String &p_text);

	~RotatedFileLogger() override;
};

// Forwards every call, in list order, to the loggers it owns.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	// Takes ownership of every logger in the list.
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	void logv(const char *p_format, va_list p_list, bool p_err) override;
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;

	// Appends a logger; the composite owns it from then on. Not safe while
	// other threads log through this composite (loggers are added at start-up).
	void add_logger(Logger *p_logger);

	virtual ~CompositeLogger();
};
