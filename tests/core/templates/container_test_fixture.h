#pragma once

// A fixture for container tests: records every error report (they still
// print, so a crash mid-test stays readable) and checks that each test gives
// back all the engine memory it took.

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RecordedReport {
	std::string function;
	std::string file;
	std::string error;
	std::string message;

	// What the report prints: the message when there is one, else the error text.
	std::string text() const { return message.empty() ? error : message; }
};

class ContainerTest : public testing::Test {
protected:
	std::vector<RecordedReport> reports;

private:
	ErrorHandlerList record;
	bool saved_ready = false;
	uint64_t usage_before = 0;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<ContainerTest *>(p_userdata)->reports.push_back({ p_function, p_file, p_error, p_message ? p_message : "" });
	}

protected:
	void SetUp() override {
		usage_before = Memory::get_usage();
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		EXPECT_EQ(Memory::get_usage(), usage_before) << "memory still held after the test";
	}
};
