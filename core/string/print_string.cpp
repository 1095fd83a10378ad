#include "core/string/print_string.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstdio>

bool print_error_messages = true;
bool _print_verbose_enabled = false;

// Straight to a C runtime stream, always ending the line.
static void _print_direct(const String &p_string, FILE *p_stream) {
	const CharString text = p_string.utf8();
	fwrite(text.get_data(), 1, (size_t)text.length(), p_stream);
	fputc('\n', p_stream);
}

void print_error(const String &p_string) {
	if (!print_error_messages) {
		return;
	}
	if (!os_printing_ready) {
		// Before the OS layer is up, every print goes straight to standard
		// output, error lines included.
		_print_direct(p_string, stdout);
		return;
	}
	// Stand-in for the OS layer's error output until that layer exists.
	_print_direct(p_string, stderr);
}

bool is_print_verbose_enabled() {
	return _print_verbose_enabled;
}
