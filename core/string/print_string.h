#pragma once

// Console output of the engine. For now only the error line and the verbose
// switch exist; normal, rich and raw output, the print handlers and the route
// through the OS layer's loggers join them once that layer exists.

class String;

// Cleared by start-up when the project disables error output; print_error
// then prints nothing.
extern bool print_error_messages;

// Whether verbose output is on. Driven by the OS layer once it exists.
extern bool _print_verbose_enabled;

// One line of error output: the text as UTF-8 followed by a line feed.
void print_error(const String &p_string);

bool is_print_verbose_enabled();
