#include "core/io/logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"

#include <cstdio>
#include <ctime>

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

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	(void)p_editor_notify;
	if (!is_stream_enabled(true)) {
		return;
	}

	const char *shown = (p_rationale && p_rationale[0]) ? p_rationale : (p_code ? p_code : "");
	log_format_error("%s: %s\n", _error_handler_type_string(p_type), shown);
	log_format_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			log_format_error("%s\n", backtrace->format(3, 4).utf8().get_data());
		}
	}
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

// ---------------------------------------------------------------------------
// RotatedFileLogger.

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int32_t p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();
}

RotatedFileLogger::~RotatedFileLogger() {
}

// The local date and time as year-month-day "T" hour.minute.second. The
// clock comes from the Time service; before the OS layer exists the C
// runtime's local time stands in.
static String _backup_time_stamp() {
	if (Time::get_singleton() != nullptr && OS::get_singleton() != nullptr) {
		return Time::get_singleton()->get_datetime_string_from_system().replace_char(':', '.');
	}
	const std::time_t now = std::time(nullptr);
	std::tm local = {};
#ifdef _WIN32
	localtime_s(&local, &now);
#else
	localtime_r(&now, &local);
#endif
	char text[64];
	snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
	return String(text);
}

void RotatedFileLogger::remove_old_backups() {
	const int32_t keep = max_files - 1;
	const String stem = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();
	const String current_name = base_path.get_file();

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	// Sorted by name, and the time stamp after the stem sorts by age: the
	// oldest backups come first.
	RBSet<String> backups;
	da->list_dir_begin();
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		if (!da->current_is_dir() && name.begins_with(stem) && name.get_extension() == extension && name != current_name) {
			backups.insert(name);
		}
	}
	da->list_dir_end();

	int32_t excess = backups.size() - keep;
	for (RBSet<String>::Element *e = backups.front(); e != nullptr && excess > 0; e = e->next(), excess--) {
		da->remove(e->get());
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			String backup_name = base_path.get_basename() + _backup_time_stamp();
			const String extension = base_path.get_extension();
			if (!extension.is_empty()) {
				backup_name += "." + extension;
			}

			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				da->copy(base_path, backup_name);
			}
			remove_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(file.is_null(), "Failed to open log file for writing: " + base_path);
}

String RotatedFileLogger::strip_escape_sequences(const String &p_text) {
	const char32_t *text = p_text.get_data();
	const int64_t length = p_text.length();
	String result;
	int64_t copied_from = 0;
	int64_t i = 0;
	while (i < length) {
		if (text[i] != 0x1B || i + 1 >= length || text[i + 1] != '[') {
			i++;
			continue;
		}
		int64_t end = i + 2;
		while (end < length && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
			end++;
		}
		if (end < length && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z'))) {
			result += p_text.substr(int(copied_from), int(i - copied_from));
			i = end + 1;
			copied_from = i;
		} else {
			i++;
		}
	}
	if (copied_from == 0) {
		return p_text;
	}
	result += p_text.substr(int(copied_from), int(length - copied_from));
	return result;
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_stream_enabled(p_err) || file.is_null()) {
		return;
	}

	constexpr int STATIC_BUFFER_SIZE = 512;
	char static_buffer[STATIC_BUFFER_SIZE];
	char *buffer = static_buffer;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int length = vsnprintf(buffer, STATIC_BUFFER_SIZE, p_format, list_copy);
	va_end(list_copy);
	if (length < 0) {
		return;
	}
	if (length >= STATIC_BUFFER_SIZE) {
		buffer = static_cast<char *>(Memory::alloc_static(size_t(length) + 1));
		if (buffer == nullptr) {
			// The allocator has reported the failure; the message is dropped.
			return;
		}
		vsnprintf(buffer, size_t(length) + 1, p_format, p_list);
	}

	file->store_string(strip_escape_sequences(String::from_utf8(buffer, length)));

	if (buffer != static_buffer) {
		Memory::free_static(buffer);
	}

	if (p_err || flush_stdout_on_print) {
		// Errors reach the disk at once, in case the process is about to die.
		file->flush();
	}
}

// ---------------------------------------------------------------------------
// CompositeLogger.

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

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!is_stream_enabled(true)) {
		return;
	}

	for (int64_t i = 0; i < loggers.size(); ++i) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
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
