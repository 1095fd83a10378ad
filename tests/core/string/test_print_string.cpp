#include "core/string/print_string.h"

#include "core/error/error_macros.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string u8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// One call of an OS print operation or of a print handler.
struct Output {
	std::string target; // "print", "print_rich", "printerr" or "handler"
	std::string text; // The format filled in, for the OS operations.
	bool error = false;
	bool rich = false;

	bool operator==(const Output &p_other) const {
		return target == p_other.target && text == p_other.text && error == p_other.error && rich == p_other.rich;
	}
};

std::ostream &operator<<(std::ostream &p_stream, const Output &p_output) {
	return p_stream << p_output.target << " '" << p_output.text << "' error=" << p_output.error << " rich=" << p_output.rich;
}

std::vector<Output> outputs;

std::string fill(const char *p_format, const char *p_text) {
	std::string result;
	for (const char *f = p_format; *f; f++) {
		if (f[0] == '%' && f[1] == 's') {
			result += p_text;
			f++;
		} else {
			result += *f;
		}
	}
	return result;
}

// Stands in for the OS layer and registers one print handler. Every switch
// is put back as it was found.
class PrintTest : public testing::Test {
protected:
	PrintHandlerList handler;
	bool saved_ready = false;
	bool saved_stdout = true;
	bool saved_errors = true;
	bool saved_verbose = false;
	PrintOutputFunctions saved_functions;

	static void _handler(void *, const String &p_string, bool p_error, bool p_rich) {
		outputs.push_back({ "handler", u8(p_string), p_error, p_rich });
	}

	void SetUp() override {
		outputs.clear();
		saved_ready = os_printing_ready;
		saved_stdout = print_to_stdout;
		saved_errors = print_error_messages;
		saved_verbose = _print_verbose_enabled;
		saved_functions = get_print_output_functions();

		os_printing_ready = true;
		PrintOutputFunctions functions;
		functions.print = [](const char *p_format, const char *p_text) { outputs.push_back({ "print", fill(p_format, p_text) }); };
		functions.print_rich = [](const char *p_format, const char *p_text) { outputs.push_back({ "print_rich", fill(p_format, p_text) }); };
		functions.printerr = [](const char *p_format, const char *p_text) { outputs.push_back({ "printerr", fill(p_format, p_text) }); };
		set_print_output_functions(functions);

		handler.printfunc = _handler;
		add_print_handler(&handler);
	}
	void TearDown() override {
		remove_print_handler(&handler);
		set_print_output_functions(saved_functions);
		os_printing_ready = saved_ready;
		print_to_stdout = saved_stdout;
		print_error_messages = saved_errors;
		_print_verbose_enabled = saved_verbose;
	}
};

} // namespace

TEST_F(PrintTest, EachFunctionReachesItsOutputAndTheHandlers) {
	__print_line(String::from_utf8("caf\xC3\xA9"));
	print_line("plain");
	print_rich("[b]bold[/b]");
	print_raw("raw");
	print_error("broken");

	const std::vector<Output> expected = {
		{ "print", "caf\xC3\xA9\n" }, // UTF-8 for the OS layer.
		{ "handler", "caf\xC3\xA9", false, false },
		{ "print", "plain\n" },
		{ "handler", "plain", false, false },
		{ "print_rich", "\x1b[1mbold\x1b[22m\x1b[0m\n" },
		{ "handler", "[b]bold[/b]", false, true }, // Handlers get the markup.
		{ "print", "raw" }, // No line end, no handlers.
		{ "printerr", "broken\n" },
		{ "handler", "broken", true, false },
	};
	EXPECT_EQ(outputs, expected);
}

TEST_F(PrintTest, SwitchesSilenceTheirOutput) {
	print_to_stdout = false;
	print_line("line");
	print_rich("[i]rich");
	print_raw("raw");
	print_error("error");
	EXPECT_EQ(outputs, (std::vector<Output>{ { "print", "raw" }, { "printerr", "error\n" }, { "handler", "error", true, false } }));

	outputs.clear();
	print_to_stdout = true;
	print_error_messages = false;
	print_error("error");
	print_line("line");
	EXPECT_EQ(outputs, (std::vector<Output>{ { "print", "line\n" }, { "handler", "line", false, false } }));
}

TEST_F(PrintTest, BeforeTheOSLayerEverythingGoesToStandardOutput) {
	os_printing_ready = false;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_error("an error");
	print_line("a line");
	print_rich("[u]rich[/u]");
	print_raw("raw");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "an error\na line\n\x1b[4mrich\x1b[24m\x1b[0m\nraw\n");
	EXPECT_EQ(err, "");
	EXPECT_TRUE(outputs.empty()) << "neither the OS layer nor the handlers";
}

TEST_F(PrintTest, PrintingFromAHandlerGoesStraightToAStream) {
	static PrintHandlerList echo;
	echo.printfunc = [](void *, const String &p_string, bool p_error, bool) {
		const String inner = "inner " + p_string;
		if (p_error) {
			print_error(inner);
			print_raw(inner);
		} else {
			print_line(inner);
			print_rich("[b]" + inner);
		}
	};
	add_print_handler(&echo);

	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_line("outer");
	print_error("oops");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	remove_print_handler(&echo);

	const std::string reentrance = "While attempting to print an error, another error was printed:\n";
	EXPECT_EQ(out, reentrance + "inner outer\n" + reentrance + "\x1b[1minner outer\x1b[0m\n");
	EXPECT_EQ(err, reentrance + "inner oops\n" + reentrance + "inner oops\n");
	// The inner prints reached neither the OS layer nor any handler.
	EXPECT_EQ(outputs, (std::vector<Output>{
							   { "print", "outer\n" },
							   { "handler", "outer", false, false },
							   { "printerr", "oops\n" },
							   { "handler", "oops", true, false },
					   }));

	// The guard is cleared again: the next print goes the normal way.
	outputs.clear();
	print_line("after");
	EXPECT_EQ(outputs.size(), 2u);
}

TEST_F(PrintTest, HandlersAreCalledNewestFirstAndMayRemoveThemselves) {
	static std::vector<std::string> order;
	order.clear();
	static PrintHandlerList first, second;
	first.printfunc = [](void *, const String &, bool, bool) { order.push_back("first"); };
	second.printfunc = [](void *, const String &, bool, bool) {
		order.push_back("second");
		remove_print_handler(&second);
	};
	add_print_handler(&first);
	add_print_handler(&second);

	print_line("one");
	print_line("two");
	remove_print_handler(&first);
	print_line("three");

	EXPECT_EQ(order, (std::vector<std::string>{ "second", "first", "first" }));
	EXPECT_EQ(outputs.size(), 6u) << "the fixture's handler saw every line";
}

TEST_F(PrintTest, RemovingAnUnregisteredHandlerIsReported) {
	struct Report {
		std::string function, file, error;
	};
	static std::vector<Report> reports;
	reports.clear();
	ErrorHandlerList errors;
	errors.errfunc = [](void *, const char *p_function, const char *p_file, int, const char *p_error, const char *, bool, ErrorHandlerType) {
		reports.push_back({ p_function, p_file, p_error });
	};
	add_error_handler(&errors);

	PrintHandlerList stranger;
	remove_print_handler(&stranger);
	remove_error_handler(&errors);

	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Parameter \"l\" is null.");
	EXPECT_EQ(reports[0].function, "remove_print_handler");
	EXPECT_EQ(reports[0].file, "core/string/print_string.cpp");

	print_line("still registered");
	EXPECT_EQ(outputs.size(), 2u);
}

TEST_F(PrintTest, HandlerCallsAreSerialisedAcrossThreads) {
	static int calls = 0; // Plain on purpose: the global lock guards it.
	calls = 0;
	static PrintHandlerList counter;
	counter.printfunc = [](void *, const String &, bool, bool) { calls++; };
	remove_print_handler(&handler); // Keep the fixture's unsynchronised recorder out of it.
	add_print_handler(&counter);
	set_print_output_functions(PrintOutputFunctions());
	print_to_stdout = false; // Only the error lines, and those only to the handlers...

	testing::internal::CaptureStderr();
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([] {
			for (int i = 0; i < 500; i++) {
				print_error("x");
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	testing::internal::GetCapturedStderr(); // ...and the stand-in stream.

	remove_print_handler(&counter);
	add_print_handler(&handler);
	EXPECT_EQ(calls, 2000);
}

TEST_F(PrintTest, VerboseLinesOnlyInVerboseMode) {
	int built = 0;
	auto text = [&built] {
		built++;
		return String("detail");
	};
	_print_verbose_enabled = false;
	print_verbose(text());
	EXPECT_TRUE(outputs.empty());
	EXPECT_EQ(built, 0) << "the text is not even built";

	_print_verbose_enabled = true;
	EXPECT_TRUE(is_print_verbose_enabled());
	print_verbose(text());
	EXPECT_EQ(outputs, (std::vector<Output>{ { "print", "detail\n" }, { "handler", "detail", false, false } }));
}

// ---------------------------------------------------------------------------
// Printing values.

TEST_F(PrintTest, ValuesPrintTheirTextFormsJoinedByBlanks) {
	print_line(1, "two", 3.5);
	print_line(Vector2i(4, 5));
	print_line(String("alone"));
	print_rich("[b]", 7, "[/b]");

	const std::string vector_text = u8(Variant(Vector2i(4, 5)).stringify());
	const std::vector<Output> expected = {
		{ "print", "1 two 3.5\n" },
		{ "handler", "1 two 3.5", false, false },
		{ "print", vector_text + "\n" },
		{ "handler", vector_text, false, false },
		{ "print", "alone\n" },
		{ "handler", "alone", false, false },
		// The blanks stay inside the markup, which is converted after joining.
		{ "print_rich", "\x1b[1m 7 \x1b[22m\x1b[0m\n" },
		{ "handler", "[b] 7 [/b]", false, true },
	};
	EXPECT_EQ(outputs, expected);
}

TEST_F(PrintTest, VerboseValuesOnlyInVerboseMode) {
	_print_verbose_enabled = false;
	print_verbose("count", 3);
	EXPECT_TRUE(outputs.empty());

	_print_verbose_enabled = true;
	print_verbose("count", 3);
	EXPECT_EQ(outputs, (std::vector<Output>{ { "print", "count 3\n" }, { "handler", "count 3", false, false } }));
}

TEST(StringifyVariants, JoinsTextFormsWithSingleBlanks) {
	EXPECT_EQ(u8(stringify_variants(nullptr, 0)), "");

	const Variant one[] = { "solo" };
	EXPECT_EQ(u8(stringify_variants(one, 1)), "solo");

	Array inner;
	inner.push_back("x");
	const Variant several[] = { 1, "", true, inner, Variant() };
	std::string expected = "1  true " + u8(Variant(inner).stringify()) + " " + u8(Variant().stringify());
	EXPECT_EQ(u8(stringify_variants(several, 5)), expected);
}

// ---------------------------------------------------------------------------
// Rich text to escape sequences.

TEST(PrintRich, MarkupBecomesEscapeSequences) {
	struct Case {
		const char *markup;
		const char *expected;
	};
	const Case cases[] = {
		{ "", "\x1b[0m" },
		{ "plain", "plain\x1b[0m" },
		{ "[b]bold[/b] after", "\x1b[1mbold\x1b[22m after\x1b[0m" },
		{ "[i]a[/i][u]b[/u][s]c[/s]", "\x1b[3ma\x1b[23m\x1b[4mb\x1b[24m\x1b[9mc\x1b[29m\x1b[0m" },
		{ "[code]x[/code]", "\x1b[2mx\x1b[22m\x1b[0m" },
		{ "[indent]x[/indent]", "    x\x1b[0m" },
		{ "[center]x[/center][right]y[/right]", "\n\t\t\tx\n\t\t\t\t\t\ty\x1b[0m" },
		{ "[url]link[/url]", "link\x1b[0m" },
		// Not tags: printed as they are.
		{ "[word] here", "[word] here\x1b[0m" },
		{ "[url=https://a.b]link[/url]", "[url=https://a.b]link\x1b[0m" },
		{ "[B]x", "[B]x\x1b[0m" },
		{ "[b", "[b\x1b[0m" },
		{ "a [b]c [d", "a \x1b[1mc [d\x1b[0m" },
		{ "x]y", "x]y\x1b[0m" },
		{ "[[b]]", "[\x1b[1m]\x1b[0m" },
		{ "[]", "[]\x1b[0m" },
		// Colours of the terminal's own table.
		{ "[color=red]r[/color]", "\x1b[91mr\x1b[39m\x1b[0m" },
		{ "[color=lime]l", "\x1b[92ml\x1b[0m" },
		{ "[bgcolor=pink]p[/bgcolor]", "\x1b[48;5;218mp\x1b[49m\x1b[0m" },
		{ "[fgcolor=gray]g[/fgcolor]", "\x1b[90;100mg\x1b[39;49m\x1b[0m" },
		{ "[fgcolor=orange]", "\x1b[38;5;208;48;5;208m\x1b[0m" },
		// Any other colour by its components.
		{ "[color=ff8000]o", "\x1b[38;2;255;128;0mo\x1b[0m" },
		{ "[color=#ff8000]o", "\x1b[38;2;255;128;0mo\x1b[0m" },
		{ "[bgcolor=#0f08]", "\x1b[48;2;0;255;0m\x1b[0m" },
		{ "[fgcolor=336699cc]", "\x1b[38;2;51;102;153;48;2;51;102;153m\x1b[0m" },
		{ "[color=no such colour]", "\x1b[38;2;0;0;0m\x1b[0m" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(print_rich_to_ansi(c.markup)), c.expected) << "markup: " << c.markup;
	}

	// Outside the terminal's table even by case alone: the name goes through
	// the colour table.
	EXPECT_EQ(u8(print_rich_to_ansi("[color=Red]")), "\x1b[38;2;255;0;0m\x1b[0m");
	EXPECT_EQ(u8(print_rich_to_ansi("[bgcolor=aliceblue]")), "\x1b[48;2;240;248;255m\x1b[0m");

	// Text outside the tags keeps every code point.
	EXPECT_EQ(print_rich_to_ansi(String::from_utf8("[b]\xE2\x82\xAC[/b]\xF0\x9F\x98\x80")), String::from_utf8("\x1b[1m\xE2\x82\xAC\x1b[22m\xF0\x9F\x98\x80\x1b[0m"));
}
