#include "core/io/logger.h"

#include "core/os/memory.h"
#include "core/string/print_string.h"

#include <cstdio>

bool Logger::flush_stdout_on_print = true;

bool Logger::is_stream_enabled(bool p_err) {
	return p_err ? print_error_messages : print_to_stdout;
}

void Logger::set_flush_stdout_on_print(bool p_flush) {
	flush_stdout_on_print = p_flush;
}

void Logger::log_format(const char *p_format, ...) {
	if (!is_stream_enabled(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, false);
	va_end(argp);
}

void Logger::log_format_error(const char *p_format, ...) {
	if (!is_stream_enabled(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	(void)p_editor_notify;
	if (!is_stream_enabled(true)) {
		return;
	}

	const char *shown = (p_rationale && p_rationale[0]) ? p_rationale : (p_code ? p_code : "");
	log_format_error("%s: %s\n", _error_handler_type_string(p_type), shown);
	log_format_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_stream_enabled(p_err)) {
		return;
	}

	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vfprintf(stdout, p_format, p_list);
		if (flush_stdout_on_print) {
			// Keeps the output in step with the program when it is piped.
			fflush(stdout);
		}
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_stream_enabled(p_err)) {
		return;
	}

	for (int64_t i = 0; i < loggers.size(); ++i) {
		// Each logger consumes its own copy of the argument list.
		va_list list_copy;
		va_copy(list_copy, p_list);
		loggers[i]->logv(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!is_stream_enabled(true)) {
		return;
	}

	for (int64_t i = 0; i < loggers.size(); ++i) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int64_t i = 0; i < loggers.size(); ++i) {
		memdelete(loggers[i]);
	}
}
