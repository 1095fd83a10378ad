#pragma once

// Error reporting: the central reporter, the handler list and the check
// macros used throughout the engine. Reports never throw; a failed check
// prints in one of a fixed set of message forms and the macro returns,
// continues, breaks or (for the fatal forms) stops the process.

#include "core/typedefs.h"

#include <atomic>

class String;

// Kind of a report. Shared by the reporter, the loggers and every handler.
enum ErrorHandlerType : int {
	ERR_HANDLER_ERROR,
	ERR_HANDLER_WARNING,
	ERR_HANDLER_SCRIPT,
	ERR_HANDLER_SHADER,
};

using ErrorType = ErrorHandlerType;
constexpr ErrorType ERROR_TYPE_ERROR = ERR_HANDLER_ERROR;
constexpr ErrorType ERROR_TYPE_WARNING = ERR_HANDLER_WARNING;
constexpr ErrorType ERROR_TYPE_SCRIPT = ERR_HANDLER_SCRIPT;
constexpr ErrorType ERROR_TYPE_SHADER = ERR_HANDLER_SHADER;

// The word printed for a report type: "ERROR", "WARNING", "SCRIPT ERROR",
// "SHADER ERROR", or "UNKNOWN ERROR" for any other value.
const char *_error_handler_type_string(ErrorHandlerType p_type);

typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);

// A registered error handler. Owned by whoever registers it; the registry only links it.
struct ErrorHandlerList {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandlerList *next = nullptr;
};
using ErrorHandlerRecord = ErrorHandlerList;
using ErrorHandlerCallback = ErrorHandlerFunc;

void add_error_handler(ErrorHandlerList *p_handler);
void remove_error_handler(const ErrorHandlerList *p_handler);

// Set by start-up once the OS layer is up, cleared first thing at shutdown.
// While false, reports and prints go straight to the C runtime streams.
extern bool os_printing_ready;

// The central reporter and its conversions.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error_nomsg(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error_string_message(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error_string_code(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error_strings(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
void _err_print_index_error_string_message(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);
// A report with no source location.
void _err_print_error_text(const String &p_text, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// A warning about an interpolated object moved outside the physics step,
// printed at most once per 2048 calls and 15 seconds. p_id is the object's
// instance id; all bits set means no object.
void _physics_interpolation_warning(const char *p_function, const char *p_file, int p_line, uint64_t p_id, const char *p_warn_string);
void _err_flush_stdout();
inline void flush_stdout() { _err_flush_stdout(); }

// Stops the process at once (after the caller has reported and flushed).
[[noreturn]] void _err_crash_now();

// Overloads so that the *_MSG macros accept both C strings and String messages.
inline void _err_print_error_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	_err_print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
inline void _err_print_error_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	_err_print_error_string_message(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
inline void _err_print_index_error_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify = false, bool p_fatal = false) {
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}
inline void _err_print_index_error_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false) {
	_err_print_index_error_string_message(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}

#define GENERATE_TRAP() _err_crash_now()

// ---------------------------------------------------------------------------
// Index guards. The signed forms fire for a negative index or one not below
// the size; the unsigned forms only for one not below the size.

#define _ERR_INDEX_REPORT(m_index, m_size, m_msg, m_notify, m_fatal) \
	_err_print_index_error_msg(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size), m_msg, m_notify, m_fatal)

#define ERR_FAIL_INDEX(m_index, m_size)                              \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {          \
		_ERR_INDEX_REPORT(m_index, m_size, "", false, false);        \
		return;                                                      \
	} else                                                           \
		((void)0)
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                   \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {          \
		_ERR_INDEX_REPORT(m_index, m_size, m_msg, false, false);     \
		return;                                                      \
	} else                                                           \
		((void)0)
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                  \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {          \
		_ERR_INDEX_REPORT(m_index, m_size, "", false, false);        \
		return m_retval;                                             \
	} else                                                           \
		((void)0)
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)       \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {          \
		_ERR_INDEX_REPORT(m_index, m_size, m_msg, false, false);     \
		return m_retval;                                             \
	} else                                                           \
		((void)0)
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                     \
	if (unlikely((m_index) >= (m_size))) {                           \
		_ERR_INDEX_REPORT(m_index, m_size, "", false, false);        \
		return;                                                      \
	} else                                                           \
		((void)0)
#define ERR_FAIL_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)          \
	if (unlikely((m_index) >= (m_size))) {                           \
		_ERR_INDEX_REPORT(m_index, m_size, m_msg, false, false);     \
		return;                                                      \
	} else                                                           \
		((void)0)
#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)         \
	if (unlikely((m_index) >= (m_size))) {                           \
		_ERR_INDEX_REPORT(m_index, m_size, "", false, false);        \
		return m_retval;                                             \
	} else                                                           \
		((void)0)
#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg) \
	if (unlikely((m_index) >= (m_size))) {                              \
		_ERR_INDEX_REPORT(m_index, m_size, m_msg, false, false);        \
		return m_retval;                                                \
	} else                                                              \
		((void)0)
#define CRASH_BAD_INDEX(m_index, m_size)                             \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {          \
		_ERR_INDEX_REPORT(m_index, m_size, "", false, true);         \
		_err_flush_stdout();                                         \
		GENERATE_TRAP();                                             \
	} else                                                           \
		((void)0)
#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                  \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {          \
		_ERR_INDEX_REPORT(m_index, m_size, m_msg, false, true);      \
		_err_flush_stdout();                                         \
		GENERATE_TRAP();                                             \
	} else                                                           \
		((void)0)
#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                    \
	if (unlikely((m_index) >= (m_size))) {                           \
		_ERR_INDEX_REPORT(m_index, m_size, "", false, true);         \
		_err_flush_stdout();                                         \
		GENERATE_TRAP();                                             \
	} else                                                           \
		((void)0)

// ---------------------------------------------------------------------------
// Null guards.

#define ERR_FAIL_NULL(m_param)                                                                                   \
	if (unlikely(m_param == nullptr)) {                                                                          \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", "");      \
		return;                                                                                                  \
	} else                                                                                                       \
		((void)0)
#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                        \
	if (unlikely(m_param == nullptr)) {                                                                          \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return;                                                                                                  \
	} else                                                                                                       \
		((void)0)
#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                       \
	if (unlikely(m_param == nullptr)) {                                                                          \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", "");      \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                            \
	if (unlikely(m_param == nullptr)) {                                                                          \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)
// A null required object (a parameter the caller must always supply).
#define ERR_FAIL_REQUIRED(m_param)                                                                                      \
	if (unlikely(m_param == nullptr)) {                                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" _STR(m_param) "\" is null.", "");       \
		return;                                                                                                         \
	} else                                                                                                              \
		((void)0)
#define ERR_FAIL_REQUIRED_V(m_param, m_retval)                                                                          \
	if (unlikely(m_param == nullptr)) {                                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" _STR(m_param) "\" is null.", "");       \
		return m_retval;                                                                                                \
	} else                                                                                                              \
		((void)0)

// ---------------------------------------------------------------------------
// Condition guards.

#define ERR_FAIL_COND(m_cond)                                                                              \
	if (unlikely(m_cond)) {                                                                                \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", ""); \
		return;                                                                                            \
	} else                                                                                                 \
		((void)0)
#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                        \
	if (unlikely(m_cond)) {                                                                                     \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return;                                                                                                 \
	} else                                                                                                      \
		((void)0)
#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                               \
	if (unlikely(m_cond)) {                                                                                                             \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), "");   \
		return m_retval;                                                                                                                \
	} else                                                                                                                              \
		((void)0)
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                                       \
	if (unlikely(m_cond)) {                                                                                                                \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                                   \
	} else                                                                                                                                 \
		((void)0)
#define ERR_CONTINUE(m_cond)                                                                                            \
	if (unlikely(m_cond)) {                                                                                             \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", ""); \
		continue;                                                                                                       \
	} else                                                                                                              \
		((void)0)
#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                                      \
	if (unlikely(m_cond)) {                                                                                                  \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                            \
	} else                                                                                                                   \
		((void)0)
#define ERR_BREAK(m_cond)                                                                                             \
	if (unlikely(m_cond)) {                                                                                           \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", ""); \
		break;                                                                                                        \
	} else                                                                                                            \
		((void)0)
#define ERR_BREAK_MSG(m_cond, m_msg)                                                                                       \
	if (unlikely(m_cond)) {                                                                                                \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                             \
	} else                                                                                                                 \
		((void)0)

#define CRASH_COND(m_cond)                                                                                        \
	if (unlikely(m_cond)) {                                                                                       \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", ""); \
		_err_flush_stdout();                                                                                      \
		GENERATE_TRAP();                                                                                          \
	} else                                                                                                        \
		((void)0)
#define CRASH_COND_MSG(m_cond, m_msg)                                                                                  \
	if (unlikely(m_cond)) {                                                                                            \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		_err_flush_stdout();                                                                                           \
		GENERATE_TRAP();                                                                                               \
	} else                                                                                                             \
		((void)0)

// ---------------------------------------------------------------------------
// Unconditional failures.

#define ERR_FAIL()                                                                     \
	do {                                                                        \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", ""); \
		return;                                                                        \
	} while (false)
#define ERR_FAIL_MSG(m_msg)                                                                     \
	do {                                                                                 \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                                 \
	} while (false)
#define ERR_FAIL_V(m_retval)                                                                                         \
	do {                                                                                                      \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), ""); \
		return m_retval;                                                                                             \
	} while (false)
#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                   \
	do {                                                                                                           \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                  \
	} while (false)
#define CRASH_NOW()                                                                               \
	do {                                                                                   \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", ""); \
		_err_flush_stdout();                                                                      \
		GENERATE_TRAP();                                                                          \
	} while (false)
#define CRASH_NOW_MSG(m_msg)                                                                           \
	do {                                                                                        \
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		_err_flush_stdout();                                                                           \
		GENERATE_TRAP();                                                                               \
	} while (false)

// ---------------------------------------------------------------------------
// Plain reports. The _ONCE forms report only the first time their site fires.

#define ERR_PRINT(m_msg) _err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "", m_msg)
#define WARN_PRINT(m_msg) _err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "", m_msg, false, ERR_HANDLER_WARNING)
#define ERR_PRINT_ED(m_msg) _err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "", m_msg, true)
#define WARN_PRINT_ED(m_msg) _err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "", m_msg, true, ERR_HANDLER_WARNING)

#define _ERR_ONCE(m_body)                                                             \
	if (true) {                                                                       \
		static std::atomic<bool> _first_print_done{ false };                          \
		if (!_first_print_done.exchange(true, std::memory_order_relaxed)) { m_body; } \
	} else                                                                            \
		((void)0)

#define ERR_PRINT_ONCE(m_msg) _ERR_ONCE(ERR_PRINT(m_msg))
#define WARN_PRINT_ONCE(m_msg) _ERR_ONCE(WARN_PRINT(m_msg))
#define ERR_PRINT_ONCE_ED(m_msg) _ERR_ONCE(ERR_PRINT_ED(m_msg))
#define WARN_PRINT_ONCE_ED(m_msg) _ERR_ONCE(WARN_PRINT_ED(m_msg))

#define WARN_DEPRECATED \
	_ERR_ONCE(_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", "", false, ERR_HANDLER_WARNING))
#define WARN_DEPRECATED_MSG(m_msg) \
	_ERR_ONCE(_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", m_msg, false, ERR_HANDLER_WARNING))

// Cheap checks are always on; expensive invariant checks only in dev builds.
#ifdef DEV_ENABLED
#define DEV_ASSERT(m_cond)                                                                                              \
	if (unlikely(!(m_cond))) {                                                                                          \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false.", ""); \
		_err_flush_stdout();                                                                                            \
		GENERATE_TRAP();                                                                                                \
	} else                                                                                                              \
		((void)0)
#else
#define DEV_ASSERT(m_cond)
#endif
