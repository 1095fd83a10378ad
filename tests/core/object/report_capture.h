#pragma once

// Runs an action and returns every error report it made, one line per
// report as "<condition text> | <message>", followed by whatever reached
// standard error and standard output, so a test can check both the
// condition text and the message of a report.

#include "core/error/error_macros.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline std::string capture_reports(const std::function<void()> &p_action) {
	struct Collector {
		std::string text;
		static void record(void *p_userdata, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
			Collector *self = static_cast<Collector *>(p_userdata);
			self->text += std::string(p_error) + " | " + p_message + "\n";
		}
	} collector;

	ErrorHandlerList handler;
	handler.errfunc = &Collector::record;
	handler.userdata = &collector;
	const bool was_ready = os_printing_ready;
	// Handlers are only called once printing goes through the OS layer.
	os_printing_ready = true;
	add_error_handler(&handler);
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	p_action();
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&handler);
	os_printing_ready = was_ready;
	return collector.text + err + out;
}
