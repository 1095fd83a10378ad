#include "core/error/error_macros.h"

#include "core/config/project_settings.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language_registry.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

bool os_printing_ready = false;

// Newest registration first.
static ErrorHandlerList *error_handler_list = nullptr;

// Set while this thread is inside the central reporter, so a report made by a
// logger or handler during a report cannot recurse.
static thread_local bool error_in_progress = false;

const char *_error_handler_type_string(ErrorHandlerType p_type) {
	switch (p_type) {
		case ERR_HANDLER_ERROR:
			return "ERROR";
		case ERR_HANDLER_WARNING:
			return "WARNING";
		case ERR_HANDLER_SCRIPT:
			return "SCRIPT ERROR";
		case ERR_HANDLER_SHADER:
			return "SHADER ERROR";
	}
	return "UNKNOWN ERROR";
}

void add_error_handler(ErrorHandlerList *p_handler) {
	// Removing first keeps a record that is registered twice in the list once.
	remove_error_handler(p_handler);

	lock_global_mutex();
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
	unlock_global_mutex();
}

void remove_error_handler(const ErrorHandlerList *p_handler) {
	lock_global_mutex();
	ErrorHandlerList *prev = nullptr;
	ErrorHandlerList *l = error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	unlock_global_mutex();
}

// Straight to the C runtime's standard error, bypassing the OS layer.
static void _err_print_direct(const char *p_function, const char *p_file, int p_line, const char *p_text, ErrorHandlerType p_type, bool p_reentrance) {
	if (p_reentrance) {
		fprintf(stderr, "While attempting to print an error, another error was printed:\n");
	}
	fprintf(stderr, "%s: %s\n", _error_handler_type_string(p_type), p_text);
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

static void _call_error_handlers(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	lock_global_mutex();
	ErrorHandlerList *l = error_handler_list;
	while (l) {
		ErrorHandlerList *current = l;
		current->errfunc(current->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
		// Read after the call: a handler may have removed its own record,
		// which leaves that record's link intact.
		l = current->next;
	}
	unlock_global_mutex();
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (p_error == nullptr) {
		p_error = "";
	}
	if (p_message == nullptr) {
		p_message = "";
	}
	const char *shown = p_message[0] != '\0' ? p_message : p_error;

	if (!os_printing_ready) {
		_err_print_direct(p_function, p_file, p_line, shown, p_type, false);
		return;
	}
	if (error_in_progress) {
		_err_print_direct(p_function, p_file, p_line, shown, p_type, true);
		return;
	}

	error_in_progress = true;
	if (OS *os = OS::get_singleton()) {
		// The running scripts' call stacks go with the report.
		const Vector<Ref<ScriptBacktrace>> backtraces = ScriptLanguageRegistry::capture_script_backtraces(false);
		os->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type, backtraces);
	} else {
		_err_print_direct(p_function, p_file, p_line, shown, p_type, false);
	}
	_call_error_handlers(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	error_in_progress = false;
}

void _err_print_error_nomsg(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void _err_print_error_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	const CharString error = p_error.utf8();
	_err_print_error(p_function, p_file, p_line, error.get_data(), "", p_editor_notify, p_type);
}

void _err_print_error_string_message(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	const CharString message = p_message.utf8();
	_err_print_error(p_function, p_file, p_line, p_error, message.get_data(), p_editor_notify, p_type);
}

void _err_print_error_string_code(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	const CharString error = p_error.utf8();
	_err_print_error(p_function, p_file, p_line, error.get_data(), p_message, p_editor_notify, p_type);
}

void _err_print_error_strings(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	const CharString error = p_error.utf8();
	const CharString message = p_message.utf8();
	_err_print_error(p_function, p_file, p_line, error.get_data(), message.get_data(), p_editor_notify, p_type);
}

static String _index_error_code(int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, bool p_fatal) {
	String fstr(p_fatal ? "FATAL: " : "");
	return fstr + "Index " + p_index_str + " = " + String::num_int64(p_index) + " is out of bounds (" + p_size_str + " = " + String::num_int64(p_size) + ").";
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	const CharString code = _index_error_code(p_index, p_size, p_index_str, p_size_str, p_fatal).utf8();
	_err_print_error(p_function, p_file, p_line, code.get_data(), p_message, p_editor_notify, ERR_HANDLER_ERROR);
}

void _err_print_index_error_string_message(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	const CharString message = p_message.utf8();
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, message.get_data(), p_editor_notify, p_fatal);
}

void _err_print_error_text(const String &p_text, ErrorHandlerType p_type) {
	const CharString text = p_text.utf8();
	const char *t = text.get_data();

	if (!os_printing_ready) {
		_err_print_direct(nullptr, nullptr, 0, t, p_type, false);
		return;
	}
	if (error_in_progress) {
		_err_print_direct(nullptr, nullptr, 0, t, p_type, true);
		return;
	}

	error_in_progress = true;
	if (OS *os = OS::get_singleton()) {
		os->printerr("%s: %s\n", _error_handler_type_string(p_type), t);
	} else {
		_err_print_direct(nullptr, nullptr, 0, t, p_type, false);
	}
	_call_error_handlers("", "", 0, t, "", false, p_type);
	error_in_progress = false;
}

void _err_flush_stdout() {
	fflush(stdout);
}

void _err_crash_now() {
	// No clean-up runs: the platform's crash handler takes over from the trap.
	__builtin_trap();
}

// The physics interpolation warning's rate limit: a countdown of calls and
// the earliest time of the next warning, in whole seconds. Callers on several
// threads may both pass or both skip a step now and then; that only changes
// how often the warning prints.
static std::atomic<uint32_t> physics_warning_countdown{ 2048 };
static std::atomic<uint32_t> physics_warning_earliest_sec{ 15 };

void _physics_interpolation_warning(const char *p_function, const char *p_file, int p_line, uint64_t p_id, const char *p_warn_string) {
	uint32_t countdown = physics_warning_countdown.load(std::memory_order_relaxed);
	if (countdown > 0) {
		countdown--;
		physics_warning_countdown.store(countdown, std::memory_order_relaxed);
		if (countdown > 0) {
			return;
		}
	}
	const OS *os = OS::get_singleton();
	const uint32_t now_sec = os != nullptr ? uint32_t(os->get_ticks_msec() / 1000) : 0;
	if (now_sec < physics_warning_earliest_sec.load(std::memory_order_relaxed)) {
		return;
	}
	physics_warning_countdown.store(2048, std::memory_order_relaxed);
	physics_warning_earliest_sec.store(now_sec + 15, std::memory_order_relaxed);

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("debug/settings/physics_interpolation/enable_warnings") &&
			!settings->get_setting_with_override("debug/settings/physics_interpolation/enable_warnings").booleanize()) {
		return;
	}

	const String warning = p_warn_string != nullptr ? String::from_utf8(p_warn_string) : String();
	String message;
	if (p_id == UINT64_MAX) {
		message = "[Physics interpolation] " + warning + " (possibly benign).";
	} else {
		String name;
		if (p_id != 0) {
			// Scene nodes name themselves by their path once the scene tree
			// exists; any other object is unknown here.
			name = "\"unknown\"";
		}
		message = "[Physics interpolation] " + warning + ": " + name + " (possibly benign).";
	}
	_err_print_error_string(p_function, p_file, p_line, message, false, ERR_HANDLER_WARNING);
}
