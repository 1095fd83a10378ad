#pragma once

// Console output of the engine: normal lines, error lines, rich-text lines
// (markup turned into terminal escape sequences) and raw text. Once the OS
// layer is up (os_printing_ready) output goes through its print operations to
// the loggers and then to every registered print handler; before that it goes
// straight to the C runtime's streams. A print made while the same thread is
// already printing (a handler that prints) goes straight to a stream too.

#include "core/typedefs.h"

class String;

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

// The markup of print_rich turned into terminal escape sequences, ending in
// the reset sequence.
String print_rich_to_ansi(const String &p_string);

bool is_print_verbose_enabled();

// A line of output only in verbose mode; the text is not even built otherwise.
#define print_verbose(m_text)                  \
	if (true) {                                \
		if (is_print_verbose_enabled()) {      \
			print_line(m_text);                \
		}                                      \
	} else                                     \
		((void)0)
