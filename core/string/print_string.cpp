#include "core/string/print_string.h"

#include "core/os/os.h"

#include "core/error/error_macros.h"
#include "core/math/color.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstdio>

bool print_to_stdout = true;
bool print_error_messages = true;
bool _print_verbose_enabled = false;

// Newest registration first.
static PrintHandlerList *print_handler_list = nullptr;

static PrintOutputFunctions print_output_functions;

// Set while this thread is inside one of the print functions, so a print made
// by a logger or a handler during a print cannot recurse. Separate from the
// error reporter's flag: an error reported from inside a print is handled
// normally and vice versa.
static thread_local bool print_in_progress = false;

void add_print_handler(PrintHandlerList *p_handler) {
	lock_global_mutex();
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	unlock_global_mutex();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	lock_global_mutex();
	PrintHandlerList *prev = nullptr;
	PrintHandlerList *l = print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	unlock_global_mutex();
	// Reported outside the lock: the report reaches the error handlers, which take it too.
	ERR_FAIL_NULL(l);
}

void set_print_output_functions(const PrintOutputFunctions &p_functions) {
	print_output_functions = p_functions;
}

PrintOutputFunctions get_print_output_functions() {
	return print_output_functions;
}

static void _call_print_handlers(const String &p_string, bool p_error, bool p_rich) {
	lock_global_mutex();
	PrintHandlerList *l = print_handler_list;
	while (l) {
		PrintHandlerList *current = l;
		current->printfunc(current->userdata, p_string, p_error, p_rich);
		// Read after the call: a handler may have removed its own record,
		// which leaves that record's link intact.
		l = current->next;
	}
	unlock_global_mutex();
}

// Straight to a C runtime stream, always ending the line.
static void print_direct(const String &p_string, bool p_error, bool p_reentrance) {
	FILE *stream = p_error ? stderr : stdout;
	if (p_reentrance) {
		fprintf(stream, "While attempting to print an error, another error was printed:\n");
	}
	fprintf(stream, "%s\n", p_string.utf8().get_data());
}

// Hands the text to one of the OS layer's print operations, or to the C
// stream it would end in while that operation is not installed.
static void _print_os(void (*p_function)(const char *, const char *), const char *p_format, const String &p_string, FILE *p_fallback) {
	const CharString text = p_string.utf8();
	if (p_function) {
		p_function(p_format, text.get_data());
	} else {
		fprintf(p_fallback, p_format, text.get_data());
	}
}

void __print_line(const String &p_string) {
	if (!print_to_stdout) {
		return;
	}
	if (!os_printing_ready) {
		print_direct(p_string, false, false);
		return;
	}
	if (print_in_progress) {
		print_direct(p_string, false, true);
		return;
	}

	print_in_progress = true;
	_print_os(print_output_functions.print, "%s\n", p_string, stdout);
	_call_print_handlers(p_string, false, false);
	print_in_progress = false;
}

void print_rich(const String &p_string) {
	if (!print_to_stdout) {
		return;
	}
	const String converted = print_rich_to_ansi(p_string);
	if (!os_printing_ready) {
		print_direct(converted, false, false);
		return;
	}
	if (print_in_progress) {
		print_direct(converted, false, true);
		return;
	}

	print_in_progress = true;
	_print_os(print_output_functions.print_rich, "%s\n", converted, stdout);
	// Handlers show the markup their own way.
	_call_print_handlers(p_string, false, true);
	print_in_progress = false;
}

void print_raw(const String &p_string) {
	if (!os_printing_ready) {
		print_direct(p_string, false, false);
		return;
	}
	if (print_in_progress) {
		print_direct(p_string, true, true);
		return;
	}

	print_in_progress = true;
	_print_os(print_output_functions.print, "%s", p_string, stdout);
	print_in_progress = false;
}

void print_error(const String &p_string) {
	if (!print_error_messages) {
		return;
	}
	if (!os_printing_ready) {
		// Before the OS layer is up, every print goes to standard output,
		// error lines included.
		print_direct(p_string, false, false);
		return;
	}
	if (print_in_progress) {
		print_direct(p_string, true, true);
		return;
	}

	print_in_progress = true;
	_print_os(print_output_functions.printerr, "%s\n", p_string, stderr);
	_call_print_handlers(p_string, true, false);
	print_in_progress = false;
}

String stringify_variants(const Variant *p_values, int64_t p_count) {
	String result;
	for (int64_t i = 0; i < p_count; i++) {
		if (i > 0) {
			result += U' ';
		}
		result += p_values[i].stringify();
	}
	return result;
}

bool is_print_verbose_enabled() {
	// Once the OS layer exists its verbose flag (set from the command line
	// and the project settings) decides.
	if (const OS *os = OS::get_singleton()) {
		return os->is_stdout_verbose();
	}
	return _print_verbose_enabled;
}

// ---------------------------------------------------------------------------
// Rich text to terminal escape sequences.

namespace {

// Whether the p_len code points at p_text are exactly the ASCII text p_ascii.
bool _range_equals(const char32_t *p_text, int64_t p_len, const char *p_ascii) {
	int64_t i = 0;
	for (; i < p_len; i++) {
		if (p_ascii[i] == '\0' || p_text[i] != char32_t(uint8_t(p_ascii[i]))) {
			return false;
		}
	}
	return p_ascii[i] == '\0';
}

// Whether the p_len code points at p_text start with the ASCII text p_prefix, whose length goes to r_prefix_len.
bool _range_starts_with(const char32_t *p_text, int64_t p_len, const char *p_prefix, int64_t &r_prefix_len) {
	int64_t i = 0;
	for (; p_prefix[i] != '\0'; i++) {
		if (i >= p_len || p_text[i] != char32_t(uint8_t(p_prefix[i]))) {
			return false;
		}
	}
	r_prefix_len = i;
	return true;
}

struct SimpleTag {
	const char *tag;
	const char *replacement;
};

// In the order the tags are tried.
constexpr SimpleTag simple_tags[] = {
	{ "b", "\x1b[1m" },
	{ "/b", "\x1b[22m" },
	{ "i", "\x1b[3m" },
	{ "/i", "\x1b[23m" },
	{ "u", "\x1b[4m" },
	{ "/u", "\x1b[24m" },
	{ "s", "\x1b[9m" },
	{ "/s", "\x1b[29m" },
	{ "indent", "    " },
	{ "/indent", "" },
	{ "code", "\x1b[2m" },
	{ "/code", "\x1b[22m" },
	{ "url", "" },
	{ "/url", "" },
	{ "center", "\n\t\t\t" },
	{ "/center", "" },
	{ "right", "\n\t\t\t\t\t\t" },
	{ "/right", "" },
};

enum ColorTagKind {
	COLOR_TAG_FOREGROUND,
	COLOR_TAG_BACKGROUND,
	COLOR_TAG_BOTH,
};

struct ColorTag {
	const char *prefix;
	const char *closing_tag;
	const char *closing_replacement;
	ColorTagKind kind;
};

constexpr ColorTag color_tags[] = {
	{ "color=", "/color", "\x1b[39m", COLOR_TAG_FOREGROUND },
	{ "bgcolor=", "/bgcolor", "\x1b[49m", COLOR_TAG_BACKGROUND },
	{ "fgcolor=", "/fgcolor", "\x1b[39;49m", COLOR_TAG_BOTH },
};

// The terminal's own colours, by the parameters of each kind of sequence.
struct TerminalColor {
	const char *name;
	const char *parameters[3];
};

constexpr TerminalColor terminal_colors[] = {
	{ "black", { "30", "40", "30;40" } },
	{ "red", { "91", "101", "91;101" } },
	{ "green", { "92", "102", "92;102" } },
	{ "lime", { "92", "102", "92;102" } },
	{ "yellow", { "93", "103", "93;103" } },
	{ "blue", { "94", "104", "94;104" } },
	{ "magenta", { "95", "105", "95;105" } },
	{ "pink", { "38;5;218", "48;5;218", "38;5;218;48;5;218" } },
	{ "purple", { "38;5;98", "48;5;98", "38;5;98;48;5;98" } },
	{ "cyan", { "96", "106", "96;106" } },
	{ "white", { "97", "107", "97;107" } },
	{ "orange", { "38;5;208", "48;5;208", "38;5;208;48;5;208" } },
	{ "gray", { "90", "100", "90;100" } },
};

// The escape sequence that sets a colour given by name or code.
String _color_sequence(const char32_t *p_name, int64_t p_len, ColorTagKind p_kind) {
	for (const TerminalColor &tc : terminal_colors) {
		if (_range_equals(p_name, p_len, tc.name)) {
			return String("\x1b[") + tc.parameters[p_kind] + "m";
		}
	}

	// Hexadecimal codes and the colour table's names; opaque black for anything else.
	const Color c = Color::from_string(String(p_name, p_len), Color(0, 0, 0, 1));
	const int32_t r = int32_t(c.r * 255.0f);
	const int32_t g = int32_t(c.g * 255.0f);
	const int32_t b = int32_t(c.b * 255.0f);
	switch (p_kind) {
		case COLOR_TAG_FOREGROUND:
			return vformat("\x1b[38;2;%d;%d;%dm", r, g, b);
		case COLOR_TAG_BACKGROUND:
			return vformat("\x1b[48;2;%d;%d;%dm", r, g, b);
		case COLOR_TAG_BOTH:
			break;
	}
	return vformat("\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", r, g, b, r, g, b);
}

// Appends the replacement of a recognised tag; false for anything else.
bool _append_tag_replacement(String &r_result, const char32_t *p_tag, int64_t p_len) {
	for (const SimpleTag &st : simple_tags) {
		if (_range_equals(p_tag, p_len, st.tag)) {
			r_result += st.replacement;
			return true;
		}
	}
	for (const ColorTag &ct : color_tags) {
		int64_t prefix_len = 0;
		if (_range_starts_with(p_tag, p_len, ct.prefix, prefix_len)) {
			r_result += _color_sequence(p_tag + prefix_len, p_len - prefix_len, ct.kind);
			return true;
		}
		if (_range_equals(p_tag, p_len, ct.closing_tag)) {
			r_result += ct.closing_replacement;
			return true;
		}
	}
	return false;
}

int64_t _find_char(const char32_t *p_text, int64_t p_len, char32_t p_char, int64_t p_from) {
	for (int64_t i = p_from; i < p_len; i++) {
		if (p_text[i] == p_char) {
			return i;
		}
	}
	return -1;
}

} // namespace

String print_rich_to_ansi(const String &p_string) {
	const char32_t *text = p_string.get_data();
	const int64_t len = p_string.length();

	String result;
	int64_t pos = 0;
	while (pos <= len) {
		int64_t brk_pos = _find_char(text, len, '[', pos);
		if (brk_pos < 0) {
			brk_pos = len;
		}
		const int64_t plain_len = brk_pos > pos ? brk_pos - pos : 0;

		if (brk_pos == len) {
			result.append_unchecked(text + pos, plain_len);
			break;
		}

		const int64_t brk_end = _find_char(text, len, ']', brk_pos + 1);
		if (brk_end < 0) {
			// No closing bracket: the rest prints as it is, "[" included.
			result.append_unchecked(text + pos, len - pos);
			break;
		}

		result.append_unchecked(text + pos, plain_len);
		const char32_t *tag = text + brk_pos + 1;
		const int64_t tag_len = brk_end - brk_pos - 1;
		pos = brk_end + 1;

		if (!_append_tag_replacement(result, tag, tag_len)) {
			// Not a tag: the rest of it, "]" included, is copied as plain text.
			result += "[";
			pos = brk_pos + 1;
		}
	}
	result += "\x1b[0m";
	return result;
}
