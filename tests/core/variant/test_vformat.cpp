#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

struct Report {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
	bool editor_notify = false;
	ErrorHandlerType type = ERR_HANDLER_WARNING;
};

struct Reports {
	std::vector<Report> list;

	static void record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		static_cast<Reports *>(p_userdata)->list.push_back({ p_function, p_file, p_error, p_message, p_editor_notify, p_type });
	}
};

template <typename F>
std::vector<Report> captured(F p_action) {
	Reports reports;
	ErrorHandlerList handler;
	handler.errfunc = Reports::record;
	handler.userdata = &reports;
	const bool was_ready = os_printing_ready;
	os_printing_ready = true;
	add_error_handler(&handler);
	testing::internal::CaptureStderr();
	p_action();
	testing::internal::GetCapturedStderr();
	remove_error_handler(&handler);
	os_printing_ready = was_ready;
	return reports.list;
}

// Names need their table; like the other tests, leave it set up.
void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

enum Mode {
	MODE_FIRST,
	MODE_SECOND,
};

} // namespace

TEST(VFormat, FormatsValuesOfManyTypes) {
	ensure_names();
	EXPECT_EQ(u8(vformat("Expected value, got '%s'", "}")), "Expected value, got '}'");
	EXPECT_EQ(u8(vformat("%d %d %d %d", int8_t(-8), uint16_t(16), int64_t(-64), uint64_t(64))), "-8 16 -64 64");
	EXPECT_EQ(u8(vformat("%.1f/%.2f", 1.5f, 2.25)), "1.5/2.25");
	EXPECT_EQ(u8(vformat("%s|%s|%s", String("text"), StringName("name"), true)), "text|name|true");
	EXPECT_EQ(u8(vformat("%d", MODE_SECOND)), "1");
	EXPECT_EQ(u8(vformat("%v", Vector2i(1, 2))), "(1.000000, 2.000000)");
	const Variant value = 12;
	EXPECT_EQ(u8(vformat("%03d", value)), "012");
	EXPECT_EQ(u8(vformat("%s %s %s %s %s %s %s %s %s %s %s %s", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)), "1 2 3 4 5 6 7 8 9 10 11 12");
}

TEST(VFormat, WithoutValues) {
	std::vector<Report> reports = captured([]() {
		EXPECT_EQ(u8(vformat("no placeholders")), "no placeholders");
		EXPECT_EQ(u8(vformat("100%%")), "100%");
		EXPECT_TRUE(vformat("").is_empty());
	});
	EXPECT_TRUE(reports.empty());

	reports = captured([]() {
		EXPECT_TRUE(vformat("%d").is_empty());
	});
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].message, "Formatting error in string \"%d\": not enough arguments for format string.");
}

TEST(VFormat, FailureIsReportedOnceFromVFormatAndGivesEmptyText) {
	String result = "unchanged";
	const std::vector<Report> reports = captured([&]() {
		result = vformat("Expected value, got '%s'");
	});
	// Neither the partial text nor the description comes back.
	EXPECT_TRUE(result.is_empty());
	ASSERT_EQ(reports.size(), 1u);
	const Report &r = reports[0];
	EXPECT_EQ(r.function, "vformat");
	EXPECT_NE(r.file.find("core/variant/variant.h"), std::string::npos) << r.file;
	EXPECT_EQ(r.error, "Condition \"error\" is true. Returning: String()");
	EXPECT_EQ(r.message, "Formatting error in string \"Expected value, got '%s'\": not enough arguments for format string.");
	EXPECT_FALSE(r.editor_notify);
	EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
}

TEST(VFormat, EveryFaultOfTheFormatFails) {
	struct Fault {
		String result;
		const char *message;
	};
	std::vector<Fault> faults;
	std::vector<Report> reports = captured([&]() {
		faults.push_back({ vformat("%d", 1, 2), "Formatting error in string \"%d\": not all arguments converted during string formatting." });
		faults.push_back({ vformat("", 1), "Formatting error in string \"\": not all arguments converted during string formatting." });
		faults.push_back({ vformat("a %d b", "x"), "Formatting error in string \"a %d b\": a number is required." });
		faults.push_back({ vformat("done 100%", 1), "Formatting error in string \"done 100%\": incomplete format." });
		faults.push_back({ vformat("%y", 1), "Formatting error in string \"%y\": unsupported format character." });
	});
	ASSERT_EQ(reports.size(), faults.size());
	for (size_t i = 0; i < faults.size(); i++) {
		EXPECT_TRUE(faults[i].result.is_empty()) << i;
		EXPECT_EQ(reports[i].message, faults[i].message);
	}
}

TEST(MakeVariantVector, OneElementPerValueInOrder) {
	ensure_names();
	const Vector<Variant> one = make_variant_vector(1.5f);
	ASSERT_EQ(one.size(), 1);
	EXPECT_EQ(one[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(one[0]), 1.5);

	const Vector<Variant> mixed = make_variant_vector("", true, 0, MODE_SECOND);
	ASSERT_EQ(mixed.size(), 4);
	EXPECT_EQ(mixed[0].get_type(), Variant::STRING);
	EXPECT_EQ(mixed[1].get_type(), Variant::BOOL);
	EXPECT_EQ(mixed[2].get_type(), Variant::INT);
	EXPECT_EQ(mixed[3].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(mixed[3]), 1);
	EXPECT_EQ(mixed.capacity(), mixed.size());

	const Vector<Variant> names = make_variant_vector(StringName("authority"), NodePath("a/b"), Variant(3));
	ASSERT_EQ(names.size(), 3);
	EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(names[1].get_type(), Variant::NODE_PATH);
	EXPECT_EQ(names[2].get_type(), Variant::INT);
}
