#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Report {
	std::string function, file, error, message;
	int line;
	bool editor_notify;
	ErrorHandlerType type;
};

// Records every report a handler receives; installs itself for the test and
// turns on the "printing ready" path that reaches handlers.
class ErrorReports : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		static_cast<ErrorReports *>(p_userdata)->reports.push_back({ p_function, p_file, p_error, p_message, p_line, p_editor_notify, p_type });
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

// Functions that trip each check form.
void fail_cond(int p_value) {
	ERR_FAIL_COND(p_value > 3);
}
Error fail_cond_v(int p_value) {
	ERR_FAIL_COND_V_MSG(p_value > 3, ERR_INVALID_PARAMETER, "Value too large.");
	return OK;
}
int fail_null(const int *p_ptr) {
	ERR_FAIL_NULL_V(p_ptr, -1);
	return *p_ptr;
}
int fail_index(int p_index) {
	const int data[3] = { 1, 2, 3 };
	ERR_FAIL_INDEX_V(p_index, 3, -1);
	return data[p_index];
}
int loop_guards(int p_stop) {
	int seen = 0;
	for (int i = 0; i < 5; i++) {
		ERR_CONTINUE(i == 1);
		ERR_BREAK(i == p_stop);
		seen++;
	}
	return seen;
}
int fail_always() {
	ERR_FAIL_V(7);
}
void warn_once() {
	WARN_PRINT_ONCE("Only once.");
}
void deprecated() {
	WARN_DEPRECATED_MSG("Use something else.");
}

TEST_F(ErrorReports, CheckFormsProduceTheirCodeTexts) {
	fail_cond(4);
	EXPECT_EQ(fail_cond_v(4), ERR_INVALID_PARAMETER);
	EXPECT_EQ(fail_null(nullptr), -1);
	EXPECT_EQ(fail_index(3), -1);
	EXPECT_EQ(fail_index(-1), -1);
	EXPECT_EQ(fail_always(), 7);
	// Nothing fires on the good paths.
	fail_cond(1);
	int v = 5;
	EXPECT_EQ(fail_null(&v), 5);
	EXPECT_EQ(fail_index(2), 3);

	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "fail_cond", "Condition \"p_value > 3\" is true." },
		{ "fail_cond_v", "Condition \"p_value > 3\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "fail_null", "Parameter \"p_ptr\" is null." },
		{ "fail_index", "Index p_index = 3 is out of bounds (3 = 3)." },
		{ "fail_index", "Index p_index = -1 is out of bounds (3 = 3)." },
		{ "fail_always", "Method/function failed. Returning: 7" },
	};
	ASSERT_EQ(reports.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(reports[i].function, expected[i].first) << i;
		EXPECT_EQ(reports[i].error, expected[i].second) << i;
		EXPECT_EQ(reports[i].file, "tests/core/error/test_error_macros.cpp") << i;
		EXPECT_EQ(reports[i].type, ERR_HANDLER_ERROR) << i;
		EXPECT_FALSE(reports[i].editor_notify) << i;
	}
	EXPECT_EQ(reports[1].message, "Value too large.");
	EXPECT_EQ(reports[0].message, "");
}

TEST_F(ErrorReports, LoopGuardsContinueAndBreak) {
	EXPECT_EQ(loop_guards(3), 2); // i = 0, 2 counted; 1 skipped; breaks at 3.
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Condition \"i == 1\" is true. Continuing.");
	EXPECT_EQ(reports[1].error, "Condition \"i == p_stop\" is true. Breaking.");
}

TEST_F(ErrorReports, OnceFormsReportOnlyTheFirstTime) {
	warn_once();
	warn_once();
	deprecated();
	deprecated();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports[0].message, "Only once.");
	EXPECT_EQ(reports[1].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports[1].error, "This method has been deprecated and will be removed in the future.");
	EXPECT_EQ(reports[1].message, "Use something else.");
}

TEST_F(ErrorReports, ConsoleShowsTheRationaleAndHandlersGetBoth) {
	testing::internal::CaptureStderr();
	_err_print_error("func", "some/file.cpp", 42, "Condition \"x\" is true.", "Explained.", true, ERR_HANDLER_SHADER);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "SHADER ERROR: Explained.\n   at: func (some/file.cpp:42)\n");
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"x\" is true.");
	EXPECT_EQ(reports[0].message, "Explained.");
	EXPECT_EQ(reports[0].line, 42);
	EXPECT_TRUE(reports[0].editor_notify);
}

TEST(ErrorTypeWords, EveryTypeHasItsWord) {
	EXPECT_STREQ(_error_handler_type_string(ERR_HANDLER_ERROR), "ERROR");
	EXPECT_STREQ(_error_handler_type_string(ERR_HANDLER_WARNING), "WARNING");
	EXPECT_STREQ(_error_handler_type_string(ERR_HANDLER_SCRIPT), "SCRIPT ERROR");
	EXPECT_STREQ(_error_handler_type_string(ERR_HANDLER_SHADER), "SHADER ERROR");
	EXPECT_STREQ(_error_handler_type_string(ErrorHandlerType(7)), "UNKNOWN ERROR");
}

TEST(ErrorBeforeStartup, PrintsDirectlyAndSkipsHandlers) {
	ASSERT_FALSE(os_printing_ready);
	int calls = 0;
	ErrorHandlerList rec;
	rec.errfunc = [](void *p_ud, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) { ++*static_cast<int *>(p_ud); };
	rec.userdata = &calls;
	add_error_handler(&rec);
	testing::internal::CaptureStderr();
	_err_print_error("setup", "main/main.cpp", 7, "Condition \"a\" is true.", "");
	_err_print_error("setup", "main/main.cpp", 8, "code", "", false, ErrorHandlerType(7));
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&rec);
	EXPECT_EQ(err, "ERROR: Condition \"a\" is true.\n   at: setup (main/main.cpp:7)\n"
				   "UNKNOWN ERROR: code\n   at: setup (main/main.cpp:8)\n");
	EXPECT_EQ(calls, 0);
}

TEST_F(ErrorReports, IndexErrorTexts) {
	_err_print_index_error("f", "x.cpp", 1, -1, 0, "p_index", "size()");
	_err_print_index_error("f", "x.cpp", 2, -1, 0, "p_index", "size()", "", false, true);
	_err_print_index_error("f", "x.cpp", 3, INT64_MIN, INT64_MAX, "i", "n", "why");
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0].error, "Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(reports[1].error, "FATAL: Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(reports[2].error, "Index i = -9223372036854775808 is out of bounds (n = 9223372036854775807).");
	EXPECT_EQ(reports[2].message, "why");
}

TEST_F(ErrorReports, TextReportsHaveNoLocation) {
	testing::internal::CaptureStderr();
	_err_print_error_text(String("Something odd."), ERR_HANDLER_WARNING);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "WARNING: Something odd.\n");
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "");
	EXPECT_EQ(reports[0].file, "");
	EXPECT_EQ(reports[0].line, 0);
	EXPECT_EQ(reports[0].error, "Something odd.");
	EXPECT_EQ(reports[0].message, "");
}

TEST_F(ErrorReports, StringFormsConvertToUtf8) {
	const char32_t text[] = { 'G', 'r', 0xFC, 0xDF, 'e', 0 };
	_err_print_error_strings("f", "x.cpp", 1, String(text), String("msg"));
	_err_print_error_string("f", "x.cpp", 2, String(text));
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Gr\xC3\xBC\xC3\x9F"
								"e");
	EXPECT_EQ(reports[0].message, "msg");
	EXPECT_EQ(reports[1].message, "");
}

// A handler that reports an error itself: the nested report goes straight to
// stderr behind the re-entrance line, and the outer report still reaches the
// remaining handlers.
TEST_F(ErrorReports, NestedReportIsPrintedDirectly) {
	ErrorHandlerList nested;
	nested.errfunc = [](void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
		if (std::string(p_error) == "outer") {
			_err_print_error("inner_func", "inner.cpp", 3, "inner", "");
		}
	};
	add_error_handler(&nested); // In front of the recording handler.
	testing::internal::CaptureStderr();
	_err_print_error("outer_func", "outer.cpp", 9, "outer", "");
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&nested);
	EXPECT_EQ(err, "ERROR: outer\n   at: outer_func (outer.cpp:9)\n"
				   "While attempting to print an error, another error was printed:\n"
				   "ERROR: inner\n   at: inner_func (inner.cpp:3)\n");
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "outer");
}

TEST_F(ErrorReports, HandlerRegistrationIsIdempotentAndOrdered) {
	std::vector<int> order;
	struct Tag {
		std::vector<int> *order;
		int id;
	};
	auto cb = [](void *p_ud, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
		Tag *t = static_cast<Tag *>(p_ud);
		t->order->push_back(t->id);
	};
	Tag ta{ &order, 1 }, tb{ &order, 2 };
	ErrorHandlerList a, b, stranger;
	a.errfunc = cb;
	a.userdata = &ta;
	b.errfunc = cb;
	b.userdata = &tb;
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&a); // Moves to the front, still once.
	remove_error_handler(&stranger); // Not registered: ignored.
	testing::internal::CaptureStderr();
	_err_print_error("f", "x.cpp", 1, "e", "");
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(order, (std::vector<int>{ 1, 2 }));
	remove_error_handler(&a);
	remove_error_handler(&b);
	EXPECT_EQ(reports.size(), 1u);
}

// A handler removing itself during the walk does not disturb it.
TEST_F(ErrorReports, HandlerMayRemoveItselfDuringTheWalk) {
	ErrorHandlerList self_removing;
	self_removing.errfunc = [](void *p_ud, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
		remove_error_handler(static_cast<ErrorHandlerList *>(p_ud));
	};
	self_removing.userdata = &self_removing;
	add_error_handler(&self_removing);
	testing::internal::CaptureStderr();
	_err_print_error("f", "x.cpp", 1, "first", "");
	_err_print_error("f", "x.cpp", 2, "second", "");
	testing::internal::GetCapturedStderr();
	ASSERT_EQ(reports.size(), 2u);
}

TEST_F(ErrorReports, ReportsFromManyThreadsAllArrive) {
	constexpr int threads = 8, each = 50;
	std::vector<std::thread> pool;
	testing::internal::CaptureStderr();
	for (int t = 0; t < threads; t++) {
		pool.emplace_back([]() {
			for (int i = 0; i < each; i++) {
				_err_print_error("worker", "w.cpp", i, "e", "");
			}
		});
	}
	for (std::thread &th : pool) {
		th.join();
	}
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(reports.size(), size_t(threads * each));
}

int crash_on_index(int p_index) {
	CRASH_BAD_INDEX(p_index, 2);
	return p_index;
}

TEST(ErrorFatal, FatalChecksStopTheProcess) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(crash_on_index(5), "FATAL: Index p_index = 5 is out of bounds \\(2 = 2\\)\\.");
	EXPECT_DEATH({ CRASH_COND_MSG(1 + 1 == 2, "Out of memory"); }, "ERROR: Out of memory");
}

} // namespace
