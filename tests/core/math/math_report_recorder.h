#pragma once

// Fixture for the math tests: records every error report (function, error
// and message text, type) through a registered handler.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct MathReport {
	std::string function;
	std::string error;
	std::string message;
	ErrorHandlerType type;
};

class MathReportTest : public testing::Test {
protected:
	std::vector<MathReport> reports;
	ErrorHandlerList record;
	bool saved_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
		static_cast<MathReportTest *>(p_userdata)->reports.push_back({ p_function, p_error, p_message, p_type });
	}

	void SetUp() override {
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
	}
};

// UTF-8 copy of an engine string, for readable comparisons.
inline std::string math_str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}
