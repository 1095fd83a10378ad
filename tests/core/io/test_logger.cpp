#include "core/io/logger.h"

#include "core/io/file_access.h"
#include "core/io/file_access_os.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "tests/core/io/scratch_folder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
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

// Restores the process-wide output switches and the flush flag when the
// test that holds it ends.
struct OutputSwitchesGuard {
	const bool saved_stdout = print_to_stdout;
	const bool saved_stderr = print_error_messages;

	~OutputSwitchesGuard() {
		print_to_stdout = saved_stdout;
		print_error_messages = saved_stderr;
		Logger::set_flush_stdout_on_print(true);
	}
};

class LoggerTest : public testing::Test {
	OutputSwitchesGuard switches;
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

// The logger's files and folders are objects, hence the object model under
// the scratch folder.
class RotatedFileLoggerTest : public ScratchFolderTest {
	OutputSwitchesGuard switches;

protected:
	RotatedFileLoggerTest() :
			ScratchFolderTest("zorvo_log_") {}

	std::set<std::string> files_in(const std::string &p_relative) const {
		std::set<std::string> names;
		for (const auto &entry : std::filesystem::directory_iterator(root / p_relative)) {
			names.insert(entry.path().filename().string());
		}
		return names;
	}
};

TEST_F(RotatedFileLoggerTest, WritesWholeMessagesWithoutEscapes) {
	const std::string short_message(511, 's');
	const std::string long_message(512, 'l');
	print_to_stdout = true;
	print_error_messages = true;
	{
		RotatedFileLogger logger(path("out.log"), 3);
		call_logv(logger, false, "%s|", short_message.c_str());
		call_logv(logger, false, "%s|", long_message.c_str());
		call_logv(logger, false, "%s", "\x1b[1mbold\x1b[22m |");
		call_logv(logger, true, "caf\xC3\xA9 %d|", 7);
		logger.log_error("fn", "f.cpp", 3, "code", "");
		print_to_stdout = false;
		call_logv(logger, false, "%s", "suppressed");
	}
	const std::string expected = std::string(510, 's') + "s|" + long_message + "|bold |caf\xC3\xA9 7|ERROR: code\n   at: fn (f.cpp:3)\n";
	EXPECT_EQ(read_file("out.log"), expected);
}

TEST(RotatedFileLoggerEscapes, StripsTerminalSequencesOnly) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "\x1b[1mbold\x1b[22m", "bold" },
		{ "a\x1b[38;5;12mb\x1b[0mc", "abc" },
		{ "\x1b[mX", "X" },
		{ "\x1b[12", "\x1b[12" },
		{ "\x1b[1;-m", "\x1b[1;-m" },
		{ "\x1b" "1m", "\x1b" "1m" },
		{ "[1m plain", "[1m plain" },
		{ "\x1b\x1b[1mx", "\x1bx" },
	};
	for (const Case &c : cases) {
		const String stripped = RotatedFileLogger::strip_escape_sequences(String(c.text));
		EXPECT_EQ(std::string(stripped.utf8().get_data()), c.expected) << testing::PrintToString(std::string(c.text));
	}
}

TEST_F(RotatedFileLoggerTest, RotationKeepsTheNewestBackups) {
	std::filesystem::create_directories(root / "logs" / "zorvo_folder.log");
	write_file("logs/zorvo.log", "previous run");
	const char *old_backups[] = {
		"zorvo2020-01-01T00.00.01.log",
		"zorvo2020-01-01T00.00.02.log",
		"zorvo2020-01-01T00.00.03.log",
		"zorvo2020-01-01T00.00.04.log",
		"zorvo2020-01-01T00.00.05.log",
		"zorvo2020-01-01T00.00.06.log",
	};
	for (const char *name : old_backups) {
		write_file(std::string("logs/") + name, name);
	}
	write_file("logs/other.log", "unrelated");
	write_file("logs/zorvo.txt", "other extension");

	{
		RotatedFileLogger logger(path("logs/zorvo.log"), 5);
		call_logv(logger, false, "%s", "new run");
	}

	std::set<std::string> names = files_in("logs");
	// Left alone: the current log, the folder and the files that are not backups.
	for (const char *kept : { "zorvo.log", "zorvo_folder.log", "other.log", "zorvo.txt" }) {
		EXPECT_EQ(names.erase(kept), 1u) << kept;
	}
	// Four backups remain: the three newest old ones and the copy just made.
	for (const char *kept : { old_backups[3], old_backups[4], old_backups[5] }) {
		EXPECT_EQ(names.erase(kept), 1u) << kept;
	}
	ASSERT_EQ(names.size(), 1u);
	const std::string fresh = *names.begin();
	// zorvo, year-month-day "T" hour.minute.second, .log
	ASSERT_EQ(fresh.size(), std::string("zorvo2026-01-01T00.00.00.log").size()) << fresh;
	EXPECT_EQ(fresh.substr(0, 5), "zorvo");
	EXPECT_EQ(fresh[9], '-');
	EXPECT_EQ(fresh[12], '-');
	EXPECT_EQ(fresh[15], 'T');
	EXPECT_EQ(fresh[18], '.');
	EXPECT_EQ(fresh[21], '.');
	EXPECT_EQ(fresh.substr(24), ".log");
	EXPECT_GT(fresh, std::string(old_backups[5]));
	EXPECT_EQ(read_file("logs/" + fresh), "previous run");
	EXPECT_EQ(read_file("logs/zorvo.log"), "new run");
}

TEST_F(RotatedFileLoggerTest, SingleFileIsOverwritten) {
	for (const int32_t max_files : { 1, 0, -3 }) {
		write_file("one.log", "old content");
		{
			RotatedFileLogger logger(path("one.log"), max_files);
			call_logv(logger, false, "%s", "fresh");
		}
		EXPECT_EQ(files_in(""), std::set<std::string>{ "one.log" }) << max_files;
		EXPECT_EQ(read_file("one.log"), "fresh") << max_files;
	}
}

TEST_F(RotatedFileLoggerTest, MissingFoldersAreCreated) {
	{
		RotatedFileLogger logger(path("a/b/c/run.log"), 5);
		call_logv(logger, false, "%s", "first");
	}
	EXPECT_EQ(read_file("a/b/c/run.log"), "first");
	EXPECT_EQ(files_in("a/b/c"), std::set<std::string>{ "run.log" });
}

TEST_F(RotatedFileLoggerTest, UnopenableFileLeavesTheLoggerSilent) {
	std::filesystem::create_directories(root / "taken.log");
	testing::internal::CaptureStderr();
	{
		RotatedFileLogger logger(path("taken.log"), 2);
		call_logv(logger, true, "%s", "lost");
	}
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("ERROR: Failed to open log file for writing: " + std::string(path("taken.log").utf8().get_data())), std::string::npos) << report;
	EXPECT_NE(report.find("rotate_file"), std::string::npos) << report;
	EXPECT_EQ(report.find("lost"), std::string::npos) << report;
	EXPECT_TRUE(std::filesystem::is_directory(root / "taken.log"));
}

} // namespace
