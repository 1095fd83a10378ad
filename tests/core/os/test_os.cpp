#include "core/os/os.h"

#include "core/error/error_macros.h"
#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include "headless_test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Keeps every message a logger receives, already formatted.
struct LogLine {
	std::string text;
	bool error;
};

class RecordingLogger : public Logger {
public:
	std::vector<LogLine> *lines;

	explicit RecordingLogger(std::vector<LogLine> *p_lines) :
			lines(p_lines) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[1024];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		lines->push_back({ buffer, p_err });
	}
};

struct Report {
	std::string function, error, message;
};

// An OS object for the test's lifetime, in the "printing ready" state (so
// prints go through its logger and reports reach handlers), with error
// reports recorded and the output switches restored afterwards.
class OSTest : public testing::Test {
protected:
	TestOS *os = nullptr;
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;
	bool saved_stdout = true;
	bool saved_stderr = true;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<OSTest *>(p_userdata)->reports.push_back({ p_function, p_error, p_message });
	}

	void SetUp() override {
		os = new TestOS;
		saved_ready = os_printing_ready;
		saved_stdout = print_to_stdout;
		saved_stderr = print_error_messages;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		print_to_stdout = saved_stdout;
		print_error_messages = saved_stderr;
		delete os;
	}
};

TEST_F(OSTest, SingletonFollowsTheObjectsLifetime) {
	EXPECT_EQ(OS::get_singleton(), os);
	delete os;
	EXPECT_EQ(OS::get_singleton(), nullptr);
	os = new TestOS;
	EXPECT_EQ(OS::get_singleton(), os);
}

TEST_F(OSTest, FeatureTags) {
#ifdef _WIN32
	const char *platform = "windows";
	const char *other_platform = "linux";
#else
	const char *platform = "linux";
	const char *other_platform = "windows";
#endif
	EXPECT_EQ(text_of(os->get_identifier()), platform);

	struct Case {
		const char *tag;
		bool expected;
	};
	const Case cases[] = {
		{ platform, true },
		{ other_platform, false },
		{ "debug", true },
		{ "editor", true },
		{ "editor_hint", false },
		{ "editor_runtime", true },
		{ "embedded_in_editor", false },
		{ "movie", false },
		{ "single", true },
		{ "64", true },
		{ "x86_64", true },
		{ "x86", true },
		{ "threads", true },
		{ "nothreads", false },
		{ "pc", true },
		{ "release", false },
		{ "", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os->has_feature(c.tag), c.expected) << c.tag;
	}

	// The platform tag is the lower-case name: the name itself is not a tag.
	EXPECT_FALSE(os->has_feature(os->get_name()));
}

TEST_F(OSTest, FeatureTagsFollowTheRunState) {
	os->set_in_editor(true);
	os->set_writing_movie(true);
	os->set_embedded_in_editor(true);
	EXPECT_TRUE(os->has_feature("editor_hint"));
	EXPECT_FALSE(os->has_feature("editor_runtime"));
	EXPECT_TRUE(os->has_feature("movie"));
	EXPECT_TRUE(os->has_feature("embedded_in_editor"));
}

TEST_F(OSTest, ServerFeatureCallbackIsAskedLast) {
	static std::vector<std::string> asked;
	asked.clear();
	os->set_has_server_feature_callback([](const String &p_feature) {
		asked.push_back(text_of(p_feature));
		return true;
	});

	// Tags with a fixed answer never reach the callback.
	EXPECT_FALSE(os->has_feature("nothreads"));
	EXPECT_FALSE(os->has_feature("editor_hint"));
	EXPECT_TRUE(os->has_feature("pc"));
	EXPECT_TRUE(asked.empty());

	EXPECT_TRUE(os->has_feature("shaders"));
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0], "shaders");
}

TEST_F(OSTest, LocaleLanguage) {
	struct Case {
		const char *locale;
		const char *language;
	};
	const Case cases[] = {
		{ "en_US", "en" },
		{ "fil_PH", "fil" },
		{ "de", "de" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		os->locale = c.locale;
		EXPECT_EQ(text_of(os->get_locale_language()), c.language) << c.locale;
	}
}

TEST_F(OSTest, SafeDirNames) {
	struct Case {
		const char *name;
		bool allow_paths;
		const char *expected;
	};
	const Case cases[] = {
		{ "..", false, "twodots" },
		{ ".", false, "dot" },
		{ "  ..  ", false, "twodots" },
		{ "a:b?", false, "a-b-" },
		{ "My Game...", false, "My Game" },
		{ "a/b\\c", false, "a-b-c" },
		{ "*\"<>|", false, "-----" },
		{ "a\\b//c/../d", true, "a/b/c/-/d" },
		{ " a/b ", true, "a/b" },
		{ "a/b:c.", true, "a/b-c" },
		{ ".", true, "" },
		{ "Ünïcode", false, "Ünïcode" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(os->get_safe_dir_name(String::from_utf8(c.name), c.allow_paths)), c.expected) << c.name;
	}
}

TEST_F(OSTest, UserDataDir) {
	struct Case {
		const char *app_name;
		bool use_custom;
		const char *custom;
		const char *expected;
	};
	const Case cases[] = {
		{ "My Game", false, "", "ROOT:zorvo/app_userdata/My Game" },
		{ "My Game...", false, "", "ROOT:zorvo/app_userdata/My Game" },
		{ "", false, "", "ROOT:zorvo/app_userdata/[unnamed project]" },
		{ "***", false, "", "ROOT:zorvo/app_userdata/---" },
		{ "My Game", true, "Studio/Game", "ROOT:Studio/Game" },
		{ "My Game", true, "Studio\\Game?", "ROOT:Studio/Game-" },
		{ "My Game", true, "   ", "ROOT:My Game" },
		{ "My Game", true, ".", "ROOT:My Game" },
		{ "", true, "", "ROOT:[unnamed project]" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(os->compose_user_data_dir(c.app_name, c.use_custom, c.custom)), c.expected) << c.app_name << " / " << c.custom;
	}
}

TEST_F(OSTest, BenchmarkKeyErrors) {
	os->ticks_usec = 100;
	os->benchmark_begin_measure("Startup", "Core");
	os->ticks_usec = 900;
	os->benchmark_begin_measure("Startup", "Core");

	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "benchmark_begin_measure");
	EXPECT_EQ(reports[0].error, "Condition \"benchmark_marks_from.has(mark_key)\" is true.");
	EXPECT_EQ(reports[0].message, "Benchmark key 'Startup:Core' already exists.");

	os->benchmark_end_measure("Startup", "Missing");
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[1].function, "benchmark_end_measure");
	EXPECT_EQ(reports[1].error, "Condition \"!benchmark_marks_from.has(mark_key)\" is true.");
	EXPECT_EQ(reports[1].message, "Benchmark key 'Startup:Missing' doesn't exist.");

	// The first start mark is kept: 1600 - 100 microseconds.
	os->ticks_usec = 1600;
	os->benchmark_end_measure("Startup", "Core");
	os->set_use_benchmark(true);
	testing::internal::CaptureStdout();
	os->benchmark_dump();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "BENCHMARK:\n\t[Startup]\n\t\t- Core: 1.500 msec.\n\n");
}

TEST_F(OSTest, BenchmarkReport) {
	os->ticks_usec = 0;
	os->benchmark_begin_measure("Editor", "Load");
	os->ticks_usec = 1000;
	os->benchmark_begin_measure("Startup", "Core");
	os->benchmark_begin_measure("Shutdown", "Total");
	os->ticks_usec = 1234;
	os->benchmark_end_measure("Editor", "Load");
	os->benchmark_end_measure("Shutdown", "Total");
	os->ticks_usec = 3000;
	os->benchmark_end_measure("Startup", "Core");
	os->benchmark_begin_measure("Startup", "Servers");
	os->ticks_usec = 1003000;
	os->benchmark_end_measure("Startup", "Servers");
	// A second end replaces the result but keeps its place in the report.
	os->ticks_usec = 4000;
	os->benchmark_end_measure("Editor", "Load");

	// Nothing is written unless benchmarking was asked for.
	testing::internal::CaptureStdout();
	os->benchmark_dump();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

	os->set_use_benchmark(true);
	testing::internal::CaptureStdout();
	os->benchmark_dump();
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
			"BENCHMARK:\n"
			"\t[Startup]\n"
			"\t\t- Core: 2.000 msec.\n"
			"\t\t- Servers: 1000.000 msec.\n"
			"\n"
			"\t[Editor]\n"
			"\t\t- Load: 4.000 msec.\n"
			"\n"
			"\t[Shutdown]\n"
			"\t\t- Total: 0.234 msec.\n"
			"\n");
	EXPECT_TRUE(reports.empty());
}

TEST_F(OSTest, PrintsGoThroughTheLoggerAndItsSwitches) {
	std::vector<LogLine> lines;
	os->add_logger(memnew(RecordingLogger(&lines)));

	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	os->print("%s-%d\n", "out", 1);
	os->print_rich("%s\n", "rich");
	os->printerr("%s-%d\n", "err", 2);
	os->print_error("do_thing", "core/thing.cpp", 12, "Condition \"x\" is true.", "");
	os->print_error("do_thing", "core/thing.cpp", 13, "Condition \"x\" is true.", "Explained.", false, ERROR_TYPE_WARNING);
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();

	EXPECT_EQ(out, "out-1\nrich\n");
	EXPECT_EQ(err,
			"err-2\n"
			"ERROR: Condition \"x\" is true.\n"
			"   at: do_thing (core/thing.cpp:12)\n"
			"WARNING: Explained.\n"
			"   at: do_thing (core/thing.cpp:13)\n");
	ASSERT_EQ(lines.size(), 7u);
	EXPECT_EQ(lines[0].text, "out-1\n");
	EXPECT_FALSE(lines[0].error);
	EXPECT_EQ(lines[2].text, "err-2\n");
	EXPECT_TRUE(lines[2].error);
	EXPECT_EQ(lines[5].text, "WARNING: Explained.\n");
	EXPECT_TRUE(lines[5].error);

	// The OS switches silence their entry points.
	lines.clear();
	os->set_stdout_enabled(false);
	os->set_stderr_enabled(false);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	os->print("hidden\n");
	os->print_rich("hidden\n");
	os->printerr("hidden\n");
	os->print_error("f", "file", 1, "code", "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_TRUE(lines.empty());
}

TEST_F(OSTest, EnginePrintsReachTheLogger) {
	std::vector<LogLine> lines;
	os->add_logger(memnew(RecordingLogger(&lines)));
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_line("hello");
	print_error("broken");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();

	EXPECT_EQ(out, "hello\n");
	EXPECT_EQ(err, "broken\n");
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0].text, "hello\n");
	EXPECT_FALSE(lines[0].error);
	EXPECT_EQ(lines[1].text, "broken\n");
	EXPECT_TRUE(lines[1].error);
}

TEST_F(OSTest, SetLoggerReplacesTheComposite) {
	std::vector<LogLine> lines;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&lines)));
	os->set_logger(memnew(CompositeLogger(loggers)));

	testing::internal::CaptureStdout();
	os->print("%s", "only recorded");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].text, "only recorded");

	// Without a logger the entry points are silent.
	os->set_logger(nullptr);
	os->print("dropped");
	os->print_error("f", "file", 1, "code", "");
	EXPECT_EQ(lines.size(), 1u);

	// A logger added then gets a composite of its own.
	os->add_logger(memnew(RecordingLogger(&lines)));
	os->printerr("%d", 7);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1].text, "7");
	EXPECT_TRUE(lines[1].error);
}

TEST_F(OSTest, CommandLineAndRestart) {
	Vector<String> args;
	args.push_back("--path");
	args.push_back(String::from_utf8("/projects/café"));
	Vector<String> user_args;
	user_args.push_back("--level=2");
	os->set_cmdline("/opt/zorvo/zorvo_\xc3\xa9", args, user_args);

	EXPECT_EQ(text_of(os->get_executable_path()), "/opt/zorvo/zorvo_\xc3\xa9");
	ASSERT_EQ(os->get_cmdline_args().size(), 2);
	EXPECT_EQ(text_of(os->get_cmdline_args()[1]), "/projects/caf\xc3\xa9");
	ASSERT_EQ(os->get_cmdline_user_args().size(), 1);
	EXPECT_EQ(text_of(os->get_cmdline_user_args()[0]), "--level=2");

	// A new instance is this executable, without a console.
	OS::ProcessID child = 0;
	EXPECT_EQ(os->create_instance(args, &child), OK);
	EXPECT_EQ(child, 42);
	EXPECT_EQ(text_of(os->last_process_path), "/opt/zorvo/zorvo_\xc3\xa9");
	EXPECT_EQ(os->last_process_arguments.size(), 2);
	EXPECT_FALSE(os->last_process_console);

	EXPECT_FALSE(os->is_restart_on_exit_set());
	os->set_restart_on_exit(true, args);
	os->set_restart_on_exit(true, user_args);
	EXPECT_TRUE(os->is_restart_on_exit_set());
	ASSERT_EQ(os->get_restart_on_exit_arguments().size(), 1);
	EXPECT_EQ(text_of(os->get_restart_on_exit_arguments()[0]), "--level=2");
}

TEST_F(OSTest, PlatformStrings) {
	EXPECT_EQ(text_of(os->get_platform_string(OS::PLATFORM_STRING_OPEN_IN_FILE_MANAGER)), "Open in File Manager");
	EXPECT_EQ(text_of(os->get_platform_string(OS::PLATFORM_STRING_SHOW_IN_FILE_MANAGER)), "Show in File Manager");
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(text_of(os->get_platform_string(OS::PlatformString(5))), "");
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_platform_string");
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: \"\"");
	EXPECT_EQ(reports[0].message, "Couldn't find a string for platform string: 5.");
}

TEST_F(OSTest, ProcessorCountIsReadOnce) {
	const int count = os->get_processor_count();
	EXPECT_GE(count, 1);
	EXPECT_EQ(os->get_default_thread_pool_size(), count);
	EXPECT_EQ(os->get_processor_count(), count);
}

TEST_F(OSTest, AlertWritesTitleThenText) {
	testing::internal::CaptureStderr();
	os->alert(String::from_utf8("Disk full \xe2\x80\x94 free space"), "Problem");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Problem: Disk full \xe2\x80\x94 free space\n");
}

// String's code-page conversion is the OS layer's: the text and the encoding
// name go through unchanged, and without an OS layer the result is empty.
class MultibyteOS : public TestOS {
public:
	Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override {
		const CharString text = (p_encoding + "|" + p_string).utf8();
		Vector<uint8_t> bytes;
		for (int64_t i = 0; i < text.length(); i++) {
			bytes.push_back(uint8_t(text.get_data()[i]));
		}
		return bytes;
	}
};

TEST(OSMultibyte, StringConversionGoesThroughTheOSLayer) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	EXPECT_TRUE(String("abc").to_multibyte_char_buffer("CP1252").is_empty());
	MultibyteOS os;
	const Vector<uint8_t> bytes = String("abc").to_multibyte_char_buffer("CP1252");
	const std::string got(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size()));
	EXPECT_EQ(got, "CP1252|abc");
}

} // namespace
