#include "core/io/logger.h"

#include "core/os/memory.h"
#include "core/string/print_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct LogLine {
	std::string text;
	bool error;
};

// Formats and keeps every message, without testing the output switches
// itself, so the tests see what its callers let through.
class RecordingLogger : public Logger {
public:
	std::vector<LogLine> *lines;
	int *destroyed;

	RecordingLogger(std::vector<LogLine> *p_lines, int *p_destroyed = nullptr) :
			lines(p_lines), destroyed(p_destroyed) {}
	~RecordingLogger() override {
		if (destroyed) {
			(*destroyed)++;
		}
	}

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[1024];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		lines->push_back({ buffer, p_err });
	}
};

// Restores the process-wide output switches and the flush flag.
class LoggerTest : public testing::Test {
protected:
	bool saved_stdout = true;
	bool saved_stderr = true;

	void SetUp() override {
		saved_stdout = print_to_stdout;
		saved_stderr = print_error_messages;
	}
	void TearDown() override {
		print_to_stdout = saved_stdout;
		print_error_messages = saved_stderr;
		Logger::set_flush_stdout_on_print(true);
	}
};

TEST_F(LoggerTest, ErrorReportForms) {
	struct Case {
		const char *code;
		const char *rationale;
		ErrorType type;
		const char *first_line;
	};
	const Case cases[] = {
		{ "Condition \"x\" is true.", "", ERROR_TYPE_ERROR, "ERROR: Condition \"x\" is true.\n" },
		{ "Condition \"x\" is true.", "Explained.", ERROR_TYPE_ERROR, "ERROR: Explained.\n" },
		{ "code", "", ERROR_TYPE_WARNING, "WARNING: code\n" },
		{ "code", "", ERROR_TYPE_SCRIPT, "SCRIPT ERROR: code\n" },
		{ "code", "", ERROR_TYPE_SHADER, "SHADER ERROR: code\n" },
		{ "code", nullptr, ERROR_TYPE_ERROR, "ERROR: code\n" },
	};
	for (const Case &c : cases) {
		std::vector<LogLine> lines;
		RecordingLogger logger(&lines);
		logger.log_error("load_file", "core/io/file.cpp", 42, c.code, c.rationale, false, c.type);
		ASSERT_EQ(lines.size(), 2u) << c.first_line;
		EXPECT_EQ(lines[0].text, c.first_line);
		EXPECT_EQ(lines[1].text, "   at: load_file (core/io/file.cpp:42)\n");
		EXPECT_TRUE(lines[0].error);
		EXPECT_TRUE(lines[1].error);
	}
}

TEST_F(LoggerTest, UnknownErrorType) {
	std::vector<LogLine> lines;
	RecordingLogger logger(&lines);
	logger.log_error("f", "file", 3, "code", "", false, ErrorType(7));
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0].text, "UNKNOWN ERROR: code\n");
}

TEST_F(LoggerTest, DisabledStreamsAreSilent) {
	std::vector<LogLine> lines;
	RecordingLogger logger(&lines);

	print_error_messages = false;
	logger.log_error("f", "file", 1, "code", "");
	logger.log_format_error("%s", "error");
	logger.log_format("%s", "output");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].text, "output");
	EXPECT_FALSE(lines[0].error);

	print_error_messages = true;
	print_to_stdout = false;
	logger.log_format("%s", "output");
	logger.log_format_error("%d", 5);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1].text, "5");
	EXPECT_TRUE(lines[1].error);
}

// Calls logv with its own variable arguments, as the OS layer does.
void call_logv(Logger &r_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	r_logger.logv(p_format, list, p_err);
	va_end(list);
}

TEST_F(LoggerTest, CompositeForwardsInOrderToEveryLogger) {
	std::vector<LogLine> lines;
	int destroyed = 0;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&lines, &destroyed)));
	loggers.push_back(memnew(RecordingLogger(&lines, &destroyed)));
	CompositeLogger *composite = memnew(CompositeLogger(loggers));
	composite->add_logger(memnew(RecordingLogger(&lines, &destroyed)));

	// Each logger formats the same arguments in full.
	call_logv(*composite, false, "%s %d %s", "one", 2, "three");
	ASSERT_EQ(lines.size(), 3u);
	for (const LogLine &line : lines) {
		EXPECT_EQ(line.text, "one 2 three");
		EXPECT_FALSE(line.error);
	}

	lines.clear();
	composite->log_error("fn", "a.cpp", 7, "code", "why", true, ERROR_TYPE_WARNING);
	ASSERT_EQ(lines.size(), 6u);
	EXPECT_EQ(lines[0].text, "WARNING: why\n");
	EXPECT_EQ(lines[1].text, "   at: fn (a.cpp:7)\n");
	EXPECT_EQ(lines[4].text, "WARNING: why\n");

	memdelete(composite);
	EXPECT_EQ(destroyed, 3);
}

TEST_F(LoggerTest, CompositeTestsTheSwitchForItsLoggers) {
	std::vector<LogLine> lines;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&lines)));
	CompositeLogger composite(loggers);

	print_error_messages = false;
	call_logv(composite, true, "%s", "error");
	composite.log_error("f", "file", 1, "code", "");
	EXPECT_TRUE(lines.empty());

	print_error_messages = true;
	print_to_stdout = false;
	call_logv(composite, false, "%s", "output");
	EXPECT_TRUE(lines.empty());
	call_logv(composite, true, "%s", "error");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].text, "error");
}

TEST_F(LoggerTest, StdLoggerWritesToTheStandardStreams) {
	StdLogger logger;

	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	logger.log_format("%s=%d\n", "value", 3);
	logger.log_error("main", "main/main.cpp", 99, "Condition \"!ok\" is true.", "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "value=3\n");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Condition \"!ok\" is true.\n   at: main (main/main.cpp:99)\n");

	// Without flushing per message the text still arrives once stdout is flushed.
	Logger::set_flush_stdout_on_print(false);
	print_error_messages = false;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	call_logv(logger, false, "%s", "buffered");
	call_logv(logger, true, "%s", "hidden");
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "buffered");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
