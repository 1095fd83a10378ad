#include "core/object/script_backtrace.h"

#include "core/io/logger.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/variant/array.h"

#include "fake_script_language.h"
#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

#include <functional>
#include <string>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A language stopped two calls deep: the innermost frame has a file, the
// outer one (a native callback) has none.
class ScriptBacktraceTest : public ObjectModelTest {
protected:
	FakeScriptLanguage *language = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<ScriptBacktrace>();
		language = memnew(FakeScriptLanguage("Zed", "ZedScript", "zd"));
		language->stack.push_back({ "res://player.zd", "_process", 42 });
		language->stack.push_back({ "", "<native>", 9 });
		language->globals = { { "score", Variant(int64_t(10)) } };
		language->locals = { { { "delta", Variant(0.5) }, { "speed", Variant(int64_t(3)) } }, {} };
		language->members = { { { "health", Variant(int64_t(100)) } }, { { "owner", Variant("me") } } };
	}
	void TearDown() override {
		memdelete(language);
		ObjectModelTest::TearDown();
	}
};

TEST_F(ScriptBacktraceTest, DefaultConstructedIsEmpty) {
	Ref<ScriptBacktrace> empty;
	empty.instantiate();
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->get_frame_count(), 0);
	EXPECT_EQ(empty->get_global_variable_count(), 0);
	EXPECT_TRUE(empty->get_language_name().is_empty());
	EXPECT_TRUE(empty->format().is_empty());
	EXPECT_TRUE(empty->to_string().is_empty());
}

TEST_F(ScriptBacktraceTest, CapturesFramesAndVariables) {
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(language, true));
	EXPECT_EQ(text_of(trace->get_language_name()), "Zed");
	ASSERT_EQ(trace->get_frame_count(), 2);
	EXPECT_EQ(text_of(trace->get_frame_function(0)), "_process");
	EXPECT_EQ(text_of(trace->get_frame_file(0)), "res://player.zd");
	EXPECT_EQ(trace->get_frame_line(0), 42);
	EXPECT_EQ(text_of(trace->get_frame_function(1)), "<native>");

	ASSERT_EQ(trace->get_global_variable_count(), 1);
	EXPECT_EQ(text_of(trace->get_global_variable_name(0)), "score");
	EXPECT_EQ(trace->get_global_variable_value(0), Variant(int64_t(10)));

	ASSERT_EQ(trace->get_local_variable_count(0), 2);
	EXPECT_EQ(text_of(trace->get_local_variable_name(0, 1)), "speed");
	EXPECT_EQ(trace->get_local_variable_value(0, 0), Variant(0.5));
	EXPECT_EQ(trace->get_local_variable_count(1), 0);
	// Members are taken per level, not from the innermost frame only.
	EXPECT_EQ(text_of(trace->get_member_variable_name(0, 0)), "health");
	EXPECT_EQ(text_of(trace->get_member_variable_name(1, 0)), "owner");
	EXPECT_EQ(trace->get_member_variable_value(1, 0), Variant("me"));

	// The snapshot does not follow later changes of the language.
	language->stack.clear();
	EXPECT_EQ(trace->get_frame_count(), 2);
}

TEST_F(ScriptBacktraceTest, WithoutVariablesOnlyFramesAreKept) {
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(language, false));
	EXPECT_EQ(trace->get_frame_count(), 2);
	EXPECT_EQ(trace->get_global_variable_count(), 0);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(trace->get_local_variable_count(i), 0);
		EXPECT_EQ(trace->get_member_variable_count(i), 0);
	}
}

TEST_F(ScriptBacktraceTest, FormatIndentsAndOmitsEmptyFiles) {
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(language, false));
	EXPECT_EQ(text_of(trace->format()),
			"Zed backtrace (most recent call first):\n"
			"    [0] _process (res://player.zd:42)\n"
			"    [1] <native>");
	EXPECT_EQ(text_of(trace->format(2, 4)),
			"  Zed backtrace (most recent call first):\n"
			"      [0] _process (res://player.zd:42)\n"
			"      [1] <native>");
	EXPECT_EQ(trace->to_string(), trace->format(0, 4));
	// Scripts get the same text, with the same default indentation.
	EXPECT_EQ(trace->call("format"), Variant(trace->format(0, 4)));
	EXPECT_EQ(trace->call("format", 1), Variant(trace->format(1, 4)));
	// A negative indentation is reported by the repetition and counts as none.
	String negative;
	const std::string reports = capture_reports([&] { negative = trace->format(-1, 0); });
	EXPECT_NE(reports.find("Parameter count should be a positive number."), std::string::npos) << reports;
	EXPECT_EQ(text_of(negative), "Zed backtrace (most recent call first):\n[0] _process (res://player.zd:42)\n[1] <native>");
}

TEST_F(ScriptBacktraceTest, BadIndicesReportAndFallBack) {
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(language, true));
	struct Case {
		std::function<Variant()> call;
		Variant fallback;
		std::string report;
	};
	const Case cases[] = {
		{ [&] { return Variant(trace->get_frame_line(-1)); }, Variant(int64_t(-1)), "Index p_index = -1 is out of bounds ((int)stack_frames.size() = 2)." },
		{ [&] { return Variant(trace->get_frame_function(2)); }, Variant(String()), "Index p_index = 2 is out of bounds ((int)stack_frames.size() = 2)." },
		{ [&] { return trace->get_global_variable_value(1); }, Variant(String()), "Index p_variable_index = 1 is out of bounds ((int)global_variables.size() = 1)." },
		{ [&] { return Variant(trace->get_local_variable_count(5)); }, Variant(int64_t(0)), "Index p_frame_index = 5 is out of bounds ((int)stack_frames.size() = 2)." },
		{ [&] { return Variant(trace->get_local_variable_name(0, 2)); }, Variant(String()), "Index p_variable_index = 2 is out of bounds ((int)local_variables.size() = 2)." },
		{ [&] { return trace->get_local_variable_value(0, 2); }, Variant(String()), "Index p_variable_index = 2 is out of bounds ((int)variables.size() = 2)." },
		{ [&] { return Variant(trace->get_member_variable_name(1, 1)); }, Variant(String()), "Index p_variable_index = 1 is out of bounds ((int)variables.size() = 1)." },
		// The frame index is checked before the variable index.
		{ [&] { return trace->get_member_variable_value(2, 9); }, Variant(String()), "Index p_frame_index = 2 is out of bounds ((int)stack_frames.size() = 2)." },
	};
	for (const Case &c : cases) {
		Variant result;
		const std::string reports = capture_reports([&] { result = c.call(); });
		EXPECT_EQ(result.get_type(), c.fallback.get_type()) << c.report;
		EXPECT_EQ(result, c.fallback) << c.report;
		EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
	}
}

// Keeps what a logger writes, formatted.
class TextLogger : public Logger {
public:
	std::string text;
	void logv(const char *p_format, va_list p_list, bool) override {
		char buffer[2048];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		text += buffer;
	}
};

TEST_F(ScriptBacktraceTest, ErrorReportsCarryTheBacktracesThatHaveFrames) {
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(language, false));
	Ref<ScriptBacktrace> empty;
	empty.instantiate();
	Vector<Ref<ScriptBacktrace>> backtraces;
	backtraces.push_back(empty);
	backtraces.push_back(trace);

	TextLogger logger;
	logger.log_error("load", "core/io/file.cpp", 3, "Condition \"x\" is true.", "", false, ERROR_TYPE_ERROR, backtraces);
	const std::string expected = "ERROR: Condition \"x\" is true.\n   at: load (core/io/file.cpp:3)\n" + text_of(trace->format(3, 4)) + "\n";
	EXPECT_EQ(logger.text, expected);
}

} // namespace
