#pragma once

// Console output of the engine: normal lines, error lines, rich-text lines
// (markup turned into terminal escape sequences) and raw text. Once the OS
// layer is up (os_printing_ready) output goes through its print operations to
// the loggers and then to every registered print handler; before that it goes
// straight to the C runtime's streams. A print made while the same thread is
// already printing (a handler that prints) goes straight to a stream too.

#include "core/typedefs.h"

#include <cstdint>
#include <type_traits>

class String;
class Variant;

// Cleared by start-up for "--quiet" or when the project disables standard
// output: normal and rich lines then print nothing.
extern bool print_to_stdout;
// Cleared by start-up when the project disables error output: error lines
// then print nothing.
extern bool print_error_messages;

// Whether verbose output is on: the OS layer's verbose flag once it exists,
// this fallback before.
extern bool _print_verbose_enabled;

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// A registered print handler. Owned by whoever registers it; the registry
// only links it, so it must stay valid while registered.
struct PrintHandlerList {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;
	PrintHandlerList *next = nullptr;
};
using PrintHandlerRecord = PrintHandlerList;
using PrintHandlerCallback = PrintHandlerFunc;

// Links the record at the front of the list. It must not be registered already.
void add_print_handler(PrintHandlerList *p_handler);
// Unlinks the record; one that is not registered is reported.
void remove_print_handler(const PrintHandlerList *p_handler);

// The OS layer's print operations, installed by the OS layer when it
// initialises. Each takes a printf format ("%s" or "%s\n") and the UTF-8 text
// to fill it with. While an entry is null, output that would go to it is
// written to the C runtime's stream instead (standard error for printerr).
struct PrintOutputFunctions {
	void (*print)(const char *p_format, const char *p_text) = nullptr;
	void (*print_rich)(const char *p_format, const char *p_text) = nullptr;
	void (*printerr)(const char *p_format, const char *p_text) = nullptr;
};
void set_print_output_functions(const PrintOutputFunctions &p_functions);
PrintOutputFunctions get_print_output_functions();

// One line of normal output.
void __print_line(const String &p_string);
// One line of rich text: the markup is turned into escape sequences for the
// output; print handlers receive the text with its markup.
void print_rich(const String &p_string);
// The text as it is, without a line end (direct prints still end the line).
// Not affected by print_to_stdout and never seen by print handlers.
void print_raw(const String &p_string);
// One line of error output.
void print_error(const String &p_string);

// One line of normal output. A single text prints as it is; the forms taking
// values of other types join their text forms with blanks.
_FORCE_INLINE_ void print_line(const String &p_string) { __print_line(p_string); }

// The text forms of p_count values joined by single blanks; empty for none.
String stringify_variants(const Variant *p_values, int64_t p_count);

// The value forms below build a Variant from each value, so a caller that
// uses them includes core/variant/variant.h. A single value that is already
// a text takes the plain forms above.
template <typename T, typename... Rest>
concept PrintValueList = (sizeof...(Rest) > 0) || !std::is_convertible_v<const T &, String>;

// One line of normal output holding the values' text forms.
template <typename T, typename... Rest>
	requires PrintValueList<T, Rest...>
void print_line(const T &p_first, const Rest &...p_rest) {
	// The bound depends on the values, so Variant need only be complete where this is used.
	const Variant values[1 + sizeof...(Rest)] = { Variant(p_first), Variant(p_rest)... };
	__print_line(stringify_variants(values, int64_t(1 + sizeof...(Rest))));
}

// The markup of print_rich turned into terminal escape sequences, ending in
// the reset sequence.
String print_rich_to_ansi(const String &p_string);

// One line of rich text holding the values' text forms.
template <typename T, typename... Rest>
	requires PrintValueList<T, Rest...>
void print_rich(const T &p_first, const Rest &...p_rest) {
	const Variant values[1 + sizeof...(Rest)] = { Variant(p_first), Variant(p_rest)... };
	print_rich(stringify_variants(values, int64_t(1 + sizeof...(Rest))));
}

bool is_print_verbose_enabled();

// A line of output only in verbose mode, of one text or of values as
// print_line takes them; nothing is built otherwise.
#define print_verbose(...)                     \
	if (true) {                                \
		if (is_print_verbose_enabled()) {      \
			print_line(__VA_ARGS__);           \
		}                                      \
	} else                                     \
		((void)0)
