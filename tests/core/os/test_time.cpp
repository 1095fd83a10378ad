#include "core/os/time.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "core/math/bound_methods_fixture.h"
#include "core/object/object_test_fixture.h"

#include "headless_test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// The dictionary's entries in order, as "key=value, ...": shows both the
// values and the insertion order in one comparison.
std::string entries_of(const Dictionary &p_dict) {
	std::string out;
	for (int i = 0; i < p_dict.size(); i++) {
		if (i > 0) {
			out += ", ";
		}
		out += text_of(String(p_dict.get_key_at_position(i))) + "=" + text_of(String(p_dict.get_value_at_position(i)));
	}
	return out;
}

Dictionary make_datetime(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour = 0, int64_t p_minute = 0, int64_t p_second = 0) {
	Dictionary dict;
	dict["year"] = p_year;
	dict["month"] = p_month;
	dict["day"] = p_day;
	dict["hour"] = p_hour;
	dict["minute"] = p_minute;
	dict["second"] = p_second;
	return dict;
}

struct Report {
	std::string function, error, message;
};

// A Time singleton for the test, with error reports recorded through a
// handler (reports reach handlers only once printing is ready).
class TimeTest : public ObjectModelTest {
	ErrorHandlerList handler;
	bool saved_printing_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<TimeTest *>(p_userdata)->reports.push_back({ p_function, p_error, p_message });
	}

protected:
	Time *time = nullptr;
	std::vector<Report> reports;

	void SetUp() override {
		ObjectModelTest::SetUp();
		time = memnew(Time);
		saved_printing_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = _record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	void TearDown() override {
		remove_error_handler(&handler);
		os_printing_ready = saved_printing_ready;
		memdelete(time);
		ObjectModelTest::TearDown();
	}
};

// Dates on both sides of the epoch, across leap rules, year 0 and negative
// years, with their Unix times and weekdays worked out independently.
struct DateCase {
	int64_t unix_time;
	int64_t year;
	int month, day, weekday, hour, minute, second;
	const char *text;
};

const DateCase DATE_CASES[] = {
	{ 0, 1970, 1, 1, 4, 0, 0, 0, "1970-01-01T00:00:00" },
	{ -1, 1969, 12, 31, 3, 23, 59, 59, "1969-12-31T23:59:59" },
	{ 951825600, 2000, 2, 29, 2, 12, 0, 0, "2000-02-29T12:00:00" },
	{ 1714979289, 2024, 5, 6, 1, 7, 8, 9, "2024-05-06T07:08:09" },
	{ -2203891201, 1900, 2, 28, 3, 23, 59, 59, "1900-02-28T23:59:59" },
	{ -2203891200, 1900, 3, 1, 4, 0, 0, 0, "1900-03-01T00:00:00" },
	{ 2147483648, 2038, 1, 19, 2, 3, 14, 8, "2038-01-19T03:14:08" },
	{ -11644473600, 1601, 1, 1, 1, 0, 0, 0, "1601-01-01T00:00:00" },
	{ 253402300799, 9999, 12, 31, 5, 23, 59, 59, "9999-12-31T23:59:59" },
	{ 253402300800, 10000, 1, 1, 6, 0, 0, 0, "10000-01-01T00:00:00" },
	{ -62135596800, 1, 1, 1, 1, 0, 0, 0, "0001-01-01T00:00:00" },
	{ -62167219200, 0, 1, 1, 6, 0, 0, 0, "0000-01-01T00:00:00" },
	{ -62162121600, 0, 2, 29, 2, 0, 0, 0, "0000-02-29T00:00:00" },
	{ -62162035200, 0, 3, 1, 3, 0, 0, 0, "0000-03-01T00:00:00" },
	{ -62167219201, -1, 12, 31, 5, 23, 59, 59, "-001-12-31T23:59:59" },
	{ -62288328600, -4, 2, 29, 4, 6, 30, 0, "-004-02-29T06:30:00" },
	{ -65317795200, -100, 3, 1, 4, 0, 0, 0, "-100-03-01T00:00:00" },
	{ -74784902400, -400, 2, 29, 2, 0, 0, 0, "-400-02-29T00:00:00" },
};

TEST_F(TimeTest, UnixTimeToDictionaryAndTextTable) {
	for (const DateCase &c : DATE_CASES) {
		SCOPED_TRACE(c.text);
		const Dictionary dict = time->get_datetime_dict_from_unix_time(c.unix_time);
		const std::string expected = "year=" + std::to_string(c.year) + ", month=" + std::to_string(c.month) + ", day=" + std::to_string(c.day) + ", weekday=" + std::to_string(c.weekday) + ", hour=" + std::to_string(c.hour) + ", minute=" + std::to_string(c.minute) + ", second=" + std::to_string(c.second);
		EXPECT_EQ(entries_of(dict), expected);

		EXPECT_EQ(entries_of(time->get_date_dict_from_unix_time(c.unix_time)), "year=" + std::to_string(c.year) + ", month=" + std::to_string(c.month) + ", day=" + std::to_string(c.day) + ", weekday=" + std::to_string(c.weekday));
		EXPECT_EQ(entries_of(time->get_time_dict_from_unix_time(c.unix_time)), "hour=" + std::to_string(c.hour) + ", minute=" + std::to_string(c.minute) + ", second=" + std::to_string(c.second));

		const std::string text = c.text;
		const size_t t = text.find('T');
		EXPECT_EQ(text_of(time->get_datetime_string_from_unix_time(c.unix_time)), text);
		EXPECT_EQ(text_of(time->get_datetime_string_from_unix_time(c.unix_time, true)), text.substr(0, t) + " " + text.substr(t + 1));
		EXPECT_EQ(text_of(time->get_date_string_from_unix_time(c.unix_time)), text.substr(0, t));
		EXPECT_EQ(text_of(time->get_time_string_from_unix_time(c.unix_time)), text.substr(t + 1));
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(TimeTest, DictionaryAndTextToUnixTimeTable) {
	for (const DateCase &c : DATE_CASES) {
		SCOPED_TRACE(c.text);
		const Dictionary dict = make_datetime(c.year, c.month, c.day, c.hour, c.minute, c.second);
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict), c.unix_time);
		EXPECT_EQ(text_of(time->get_datetime_string_from_datetime_dict(dict, false)), c.text);
		// The dictionary from a Unix time carries a weekday, which readers ignore.
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(time->get_datetime_dict_from_unix_time(c.unix_time)), c.unix_time);
		// Negative years print with a "-" that also marks them when read back.
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.text), c.unix_time);
	}
	EXPECT_TRUE(reports.empty());
}

// Walks day by day from year -401 to 2101 with a naive calendar of the test's
// own. Every day of the years around each century change (and around years 0
// and 1970) is checked both ways, elsewhere every 61st day; the times of day
// cycle through awkward values so the seconds are covered too.
TEST_F(TimeTest, DayByDayWalkAgreesWithNaiveCalendar) {
	auto is_leap = [](int64_t p_year) { return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0); };
	const int month_lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

	const int64_t first_year = -401;
	int64_t leap_days = 0;
	for (int64_t y = first_year; y < 1970; y++) {
		leap_days += is_leap(y) ? 1 : 0;
	}
	int64_t day_number = -((1970 - first_year) * 365 + leap_days);
	int64_t weekday = ((day_number + 4) % 7 + 7) % 7;

	int failures = 0;
	for (int64_t year = first_year; year <= 2101 && failures < 5; year++) {
		const int64_t year_in_century = ((year % 100) + 100) % 100;
		const bool near_boundary = year_in_century >= 99 || year_in_century <= 1 || (year >= 1969 && year <= 1970);
		for (int month = 1; month <= 12; month++) {
			const int length = month_lengths[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
			for (int day = 1; day <= length; day++, day_number++, weekday = (weekday + 1) % 7) {
				if (!near_boundary && day_number % 61 != 0) {
					continue;
				}
				const int64_t second_of_day = ((day_number * 7919) % 86400 + 86400) % 86400;
				const int64_t unix_time = day_number * 86400 + second_of_day;

				const Dictionary dict = time->get_datetime_dict_from_unix_time(unix_time);
				const bool ok = int64_t(dict["year"]) == year && int64_t(dict["month"]) == month && int64_t(dict["day"]) == day && int64_t(dict["weekday"]) == weekday && int64_t(dict["hour"]) == second_of_day / 3600 && int64_t(dict["minute"]) == second_of_day / 60 % 60 && int64_t(dict["second"]) == second_of_day % 60 && time->get_unix_time_from_datetime_dict(dict) == unix_time;
				if (!ok) {
					ADD_FAILURE() << "unix time " << unix_time << " expected " << year << "-" << month << "-" << day << " weekday " << weekday << ", got " << entries_of(dict);
					failures++;
				}
			}
		}
	}
	// The walk ends on 2102-01-01.
	EXPECT_EQ(day_number * 86400, time->get_unix_time_from_datetime_dict(make_datetime(2102, 1, 1)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(TimeTest, ExtremeUnixTimesStayConsistent) {
	// Far from the epoch the day number comes through a double; the result
	// must still be a valid date that converts back to the same second.
	const int64_t times[] = { int64_t(1) << 50, -(int64_t(1) << 50), 100000000000000LL + 12345, -100000000000000LL - 12345 };
	for (int64_t unix_time : times) {
		SCOPED_TRACE(unix_time);
		const Dictionary dict = time->get_datetime_dict_from_unix_time(unix_time);
		EXPECT_GE(int64_t(dict["month"]), 1);
		EXPECT_LE(int64_t(dict["month"]), 12);
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict), unix_time);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(TimeTest, MissingKeysTakeTheirDefaults) {
	Dictionary only_year;
	only_year["year"] = 1970;
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(only_year), 0);
	EXPECT_EQ(text_of(time->get_datetime_string_from_datetime_dict(only_year, false)), "1970-01-01T00:00:00");

	Dictionary only_hour;
	only_hour["hour"] = 5;
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(only_hour), 5 * 3600);

	// "weekday" and "dst" are never read, however wrong they are.
	Dictionary with_extras = make_datetime(2024, 5, 6, 7, 8, 9);
	with_extras["weekday"] = 99;
	with_extras["dst"] = true;
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(with_extras), 1714979289);
	EXPECT_EQ(text_of(time->get_datetime_string_from_datetime_dict(with_extras, true)), "2024-05-06 07:08:09");
	EXPECT_TRUE(reports.empty());
}

TEST_F(TimeTest, LeapDaysAcceptedOnlyInLeapYears) {
	for (int64_t year : { int64_t(2000), int64_t(2024), int64_t(0), int64_t(-4), int64_t(-400) }) {
		SCOPED_TRACE(year);
		EXPECT_NE(text_of(time->get_datetime_string_from_datetime_dict(make_datetime(year, 2, 29), false)), "");
	}
	EXPECT_TRUE(reports.empty());
	for (int64_t year : { int64_t(1900), int64_t(2023), int64_t(-1), int64_t(-100) }) {
		SCOPED_TRACE(year);
		reports.clear();
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(make_datetime(year, 2, 29)), 0);
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].message, "Invalid day value of: 29 which is larger than the maximum for this month, 28.");
	}
}

// Every refusal of the validation, in its order of checks, as reported by
// both validating readers of dictionaries.
struct InvalidCase {
	int64_t year, month, day, hour, minute, second;
	const char *condition;
	const char *message;
};

const InvalidCase INVALID_CASES[] = {
	{ 2024, 0, 1, 0, 0, 0, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
	{ 2024, -1, 1, 0, 0, 0, "month < 0", "Invalid month value of: -1." },
	{ 2024, 13, 1, 0, 0, 0, "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
	{ 2024, 1, 1, 24, 0, 0, "hour > 23", "Invalid hour value of: 24." },
	{ 2024, 1, 1, -1, 0, 0, "hour < 0", "Invalid hour value of: -1." },
	{ 2024, 1, 1, 0, 60, 0, "minute > 59", "Invalid minute value of: 60." },
	{ 2024, 1, 1, 0, -1, 0, "minute < 0", "Invalid minute value of: -1." },
	{ 2024, 1, 1, 0, 0, 60, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
	{ 2024, 1, 1, 0, 0, -1, "second < 0", "Invalid second value of: -1." },
	{ 2024, 1, 0, 0, 0, 0, "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
	{ 2024, 1, -3, 0, 0, 0, "day < 0", "Invalid day value of: -3." },
	{ 2024, 4, 31, 0, 0, 0, "day > days_in_this_month", "Invalid day value of: 31 which is larger than the maximum for this month, 30." },
	{ 2024, 2, 30, 0, 0, 0, "day > days_in_this_month", "Invalid day value of: 30 which is larger than the maximum for this month, 29." },
	// Several bad values: the month is checked first, then hour, minute, second and day.
	{ 2024, 0, 40, 99, 99, 99, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
	{ 2024, 5, 0, 99, -1, 60, "hour > 23", "Invalid hour value of: 99." },
	{ 2024, 5, 0, 12, 30, 60, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
};

TEST_F(TimeTest, InvalidValuesAreReportedAndRefused) {
	for (const InvalidCase &c : INVALID_CASES) {
		SCOPED_TRACE(c.message);
		const Dictionary dict = make_datetime(c.year, c.month, c.day, c.hour, c.minute, c.second);

		reports.clear();
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict), 0);
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "get_unix_time_from_datetime_dict");
		EXPECT_EQ(reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
		EXPECT_EQ(reports[0].message, c.message);

		reports.clear();
		EXPECT_EQ(text_of(time->get_datetime_string_from_datetime_dict(dict, false)), "");
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "get_datetime_string_from_datetime_dict");
		EXPECT_EQ(reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: \"\"");
		EXPECT_EQ(reports[0].message, c.message);
	}
}

TEST_F(TimeTest, EmptyDictionaryIsRefused) {
	EXPECT_EQ(text_of(time->get_datetime_string_from_datetime_dict(Dictionary(), true)), "");
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(Dictionary()), 0);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Condition \"p_datetime.is_empty()\" is true. Returning: \"\"");
	EXPECT_EQ(reports[0].message, "Invalid datetime Dictionary: Dictionary is empty.");
	EXPECT_EQ(reports[1].error, "Condition \"p_datetime.is_empty()\" is true. Returning: 0");
	EXPECT_EQ(reports[1].message, "Invalid datetime Dictionary: Dictionary is empty");
}

TEST_F(TimeTest, ValueTextsArePaddedAndSigned) {
	struct Case {
		int64_t year, month, day;
		const char *text;
	};
	const Case cases[] = {
		{ 44, 3, 15, "0044-03-15T00:00:00" },
		{ -44, 3, 15, "-044-03-15T00:00:00" },
		{ -2024, 1, 1, "-2024-01-01T00:00:00" },
		{ 123456, 12, 31, "123456-12-31T00:00:00" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(text_of(time->get_datetime_string_from_datetime_dict(make_datetime(c.year, c.month, c.day), false)), c.text);
	}
	EXPECT_TRUE(reports.empty());
}

// Parsed ISO 8601 texts: the dictionary with weekday, the Unix time.
struct ParseCase {
	const char *text;
	const char *entries;
	int64_t unix_time;
};

const ParseCase PARSE_CASES[] = {
	{ "2024-05-06T07:08:09", "year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9", 1714979289 },
	{ "2024-05-06 07:08:09", "year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9", 1714979289 },
	{ "2024-05-06", "year=2024, month=5, day=6, weekday=1, hour=0, minute=0, second=0", 1714953600 },
	{ "12:30:00", "year=1970, month=1, day=1, weekday=4, hour=12, minute=30, second=0", 45000 },
	{ "1969-12-31T23:59:59", "year=1969, month=12, day=31, weekday=3, hour=23, minute=59, second=59", -1 },
	{ "-0001-12-31T23:59:59", "year=-1, month=12, day=31, weekday=5, hour=23, minute=59, second=59", -62167219201 },
	{ "0000-02-29", "year=0, month=2, day=29, weekday=2, hour=0, minute=0, second=0", -62162121600 },
	// No separator at all: every field keeps its default.
	{ "nonsense", "year=1970, month=1, day=1, weekday=4, hour=0, minute=0, second=0", 0 },
	{ "", "year=1970, month=1, day=1, weekday=4, hour=0, minute=0, second=0", 0 },
	// A leading separator is not a separator.
	{ ":30:00", "year=1970, month=1, day=1, weekday=4, hour=0, minute=0, second=0", 0 },
	// Zone designators and fractions are not interpreted: the wall-clock fields stand as written.
	{ "2024-05-06T07:08:09Z", "year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9", 1714979289 },
	{ "2024-05-06T07:08:09+02:00", "year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9", 1714979289 },
	{ "2024-05-06T07:08:09-05:30", "year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9", 1714979289 },
	{ "2024-05-06T07:08:09.250Z", "year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9", 1714979289 },
	// Empty pieces are dropped before the three numbers are taken.
	{ "2024--05--06", "year=2024, month=5, day=6, weekday=1, hour=0, minute=0, second=0", 1714953600 },
};

TEST_F(TimeTest, IsoTextsParseTable) {
	for (const ParseCase &c : PARSE_CASES) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(entries_of(time->get_datetime_dict_from_datetime_string(c.text, true)), c.entries);
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.text), c.unix_time);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(TimeTest, WeekdayOnlyOnRequest) {
	EXPECT_EQ(entries_of(time->get_datetime_dict_from_datetime_string("2024-05-06T07:08:09", false)), "year=2024, month=5, day=6, hour=7, minute=8, second=9");
}

TEST_F(TimeTest, ParsedDictionaryIsNotValidated) {
	// Out-of-range fields come back as written; only the month is cut to a
	// byte, and a month outside the calendar has no weekday.
	EXPECT_EQ(entries_of(time->get_datetime_dict_from_datetime_string("2023-02-30T25:61:61", false)), "year=2023, month=2, day=30, hour=25, minute=61, second=61");
	EXPECT_EQ(entries_of(time->get_datetime_dict_from_datetime_string("2024-13-01", true)), "year=2024, month=13, day=1, hour=0, minute=0, second=0");
	EXPECT_EQ(entries_of(time->get_datetime_dict_from_datetime_string("2024-257-06", true)), "year=2024, month=1, day=6, weekday=6, hour=0, minute=0, second=0");
	EXPECT_TRUE(reports.empty());

	// The Unix time reader validates what it parsed.
	EXPECT_EQ(time->get_unix_time_from_datetime_string("2023-02-29T10:00:00"), 0);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_unix_time_from_datetime_string");
	EXPECT_EQ(reports[0].error, "Condition \"day > days_in_this_month\" is true. Returning: 0");
	EXPECT_EQ(reports[0].message, "Invalid day value of: 29 which is larger than the maximum for this month, 28.");
}

TEST_F(TimeTest, MalformedIsoTextsAreReported) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "2024-05T07:08:09", "Invalid ISO 8601 date string." },
		{ "2024-05", "Invalid ISO 8601 date string." },
		{ "2024-05-06T07:08", "Invalid ISO 8601 time string." },
		{ "2024-05-06T", "Invalid ISO 8601 time string." },
		{ "07:08", "Invalid ISO 8601 time string." },
		// The basic form without separators is not understood.
		{ "20240506T070809", "Invalid ISO 8601 date string." },
		// The date is checked before the time.
		{ "2024 07", "Invalid ISO 8601 date string." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		reports.clear();
		EXPECT_TRUE(time->get_datetime_dict_from_datetime_string(c.text, true).is_empty());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "get_datetime_dict_from_datetime_string");
		EXPECT_EQ(reports[0].error, "Condition \"array.size() < 3\" is true. Returning: Dictionary()");
		EXPECT_EQ(reports[0].message, c.message);

		reports.clear();
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.text), -1);
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "get_unix_time_from_datetime_string");
		EXPECT_EQ(reports[0].error, "Condition \"array.size() < 3\" is true. Returning: -1");
		EXPECT_EQ(reports[0].message, c.message);
	}
}

TEST_F(TimeTest, OffsetStrings) {
	struct Case {
		int64_t minutes;
		const char *text;
	};
	const Case cases[] = {
		{ 0, "+00:00" },
		{ 90, "+01:30" },
		{ -90, "-01:30" },
		{ -330, "-05:30" },
		{ 345, "+05:45" },
		{ -59, "-00:59" },
		{ 6000, "+100:00" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(time->get_offset_string_from_offset_minutes(c.minutes)), c.text) << c.minutes;
	}
}

// An OS whose clock and time zone the test sets, recording the utc flag it is asked for.
class ClockOS : public TestOS {
public:
	DateTime local;
	DateTime utc;
	TimeZoneInfo zone;
	double unix_time = 0.0;
	mutable std::vector<bool> utc_requests;

	DateTime get_datetime(bool p_utc) const override {
		utc_requests.push_back(p_utc);
		return p_utc ? utc : local;
	}
	TimeZoneInfo get_time_zone_info() const override { return zone; }
	double get_unix_time() const override { return unix_time; }
};

class TimeSystemTest : public TimeTest {
protected:
	ClockOS *os = nullptr;

	void SetUp() override {
		TimeTest::SetUp();
		os = memnew(ClockOS);
		os->local = { -12, 3, 4, 2, 5, 6, 7, true };
		os->utc = { 2024, 11, 30, 6, 23, 59, 58, false };
		os->zone.bias = -330;
		os->zone.name = "Test Standard Time";
	}
	void TearDown() override {
		memdelete(os);
		TimeTest::TearDown();
	}
};

TEST_F(TimeSystemTest, SystemDateAndTimeAreCopiedFromOneReading) {
	EXPECT_EQ(entries_of(time->get_datetime_dict_from_system()), "year=-12, month=3, day=4, weekday=2, hour=5, minute=6, second=7, dst=true");
	EXPECT_EQ(entries_of(time->get_datetime_dict_from_system(true)), "year=2024, month=11, day=30, weekday=6, hour=23, minute=59, second=58, dst=false");
	EXPECT_EQ(entries_of(time->get_date_dict_from_system(true)), "year=2024, month=11, day=30, weekday=6");
	EXPECT_EQ(entries_of(time->get_time_dict_from_system()), "hour=5, minute=6, second=7");
	EXPECT_EQ(text_of(time->get_datetime_string_from_system()), "-012-03-04T05:06:07");
	EXPECT_EQ(text_of(time->get_datetime_string_from_system(true, true)), "2024-11-30 23:59:58");
	EXPECT_EQ(text_of(time->get_date_string_from_system(true)), "2024-11-30");
	EXPECT_EQ(text_of(time->get_time_string_from_system(false)), "05:06:07");
	// One reading per call, with the flag as given.
	EXPECT_EQ(os->utc_requests, (std::vector<bool>{ false, true, true, false, false, true, true, false }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(TimeSystemTest, ZoneClockAndTicksAreForwarded) {
	EXPECT_EQ(entries_of(time->get_time_zone_from_system()), "bias=-330, name=Test Standard Time");
	os->unix_time = 1714979289.25;
	EXPECT_DOUBLE_EQ(time->get_unix_time_from_system(), 1714979289.25);
	os->ticks_usec = 123456789;
	EXPECT_EQ(time->get_ticks_usec(), 123456789u);
	EXPECT_EQ(time->get_ticks_msec(), 123456u);
}

TEST_F(TimeTest, SecondInstanceLeavesTheSingletonInPlace) {
	EXPECT_EQ(Time::get_singleton(), time);
	EXPECT_EQ(text_of(time->get_class()), "Time");

	Time *second = memnew(Time);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"singleton\" is true.");
	EXPECT_EQ(reports[0].message, "Singleton for Time already exists.");
	EXPECT_EQ(Time::get_singleton(), time);

	memdelete(second);
	EXPECT_EQ(Time::get_singleton(), time);
}

// The script-facing surface: every method with its argument names and
// defaults, in registration order, then the two enumerations.
TEST_F(TimeTest, RegistersMethodsAndEnums) {
	const std::vector<std::string> expected = {
		"get_datetime_dict_from_unix_time(unix_time_val: int) -> Dictionary const",
		"get_date_dict_from_unix_time(unix_time_val: int) -> Dictionary const",
		"get_time_dict_from_unix_time(unix_time_val: int) -> Dictionary const",
		"get_datetime_string_from_unix_time(unix_time_val: int, use_space: bool = false) -> String const",
		"get_date_string_from_unix_time(unix_time_val: int) -> String const",
		"get_time_string_from_unix_time(unix_time_val: int) -> String const",
		"get_datetime_dict_from_datetime_string(datetime: String, weekday: bool) -> Dictionary const",
		"get_datetime_string_from_datetime_dict(datetime: Dictionary, use_space: bool) -> String const",
		"get_unix_time_from_datetime_dict(datetime: Dictionary) -> int const",
		"get_unix_time_from_datetime_string(datetime: String) -> int const",
		"get_offset_string_from_offset_minutes(offset_minutes: int) -> String const",
		"get_datetime_dict_from_system(utc: bool = false) -> Dictionary const",
		"get_date_dict_from_system(utc: bool = false) -> Dictionary const",
		"get_time_dict_from_system(utc: bool = false) -> Dictionary const",
		"get_datetime_string_from_system(utc: bool = false, use_space: bool = false) -> String const",
		"get_date_string_from_system(utc: bool = false) -> String const",
		"get_time_string_from_system(utc: bool = false) -> String const",
		"get_time_zone_from_system() -> Dictionary const",
		"get_unix_time_from_system() -> float const",
		"get_ticks_msec() -> int const",
		"get_ticks_usec() -> int const",
	};
	EXPECT_EQ(bound_methods_of("Time"), expected);

	List<StringName> enums;
	ClassDB::get_enum_list("Time", &enums, true);
	std::vector<std::string> enum_names;
	for (const StringName &name : enums) {
		enum_names.push_back(text_of(name));
	}
	EXPECT_EQ(enum_names, (std::vector<std::string>{ "Month", "Weekday" }));

	List<StringName> months;
	ClassDB::get_enum_constants("Time", "Month", &months, true);
	ASSERT_EQ(months.size(), 12);
	EXPECT_EQ(text_of(months.front()->get()), "MONTH_JANUARY");
	EXPECT_EQ(text_of(months.back()->get()), "MONTH_DECEMBER");
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_JANUARY"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SUNDAY"), 0);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "WEEKDAY_FRIDAY"), StringName("Weekday"));
}

TEST_F(TimeTest, CallsByNameMatchNativeCalls) {
	EXPECT_EQ(entries_of(call_by_name(time, "get_datetime_dict_from_unix_time", { Variant(int64_t(-1)) })),
			entries_of(time->get_datetime_dict_from_unix_time(-1)));
	EXPECT_EQ(text_of(call_by_name(time, "get_datetime_string_from_unix_time", { Variant(int64_t(1714979289)) })), "2024-05-06T07:08:09");
	EXPECT_EQ(text_of(call_by_name(time, "get_datetime_string_from_unix_time", { Variant(int64_t(1714979289)), Variant(true) })), "2024-05-06 07:08:09");
	EXPECT_EQ(int64_t(call_by_name(time, "get_unix_time_from_datetime_string", { Variant("1969-12-31T23:59:59") })), -1);
	EXPECT_EQ(text_of(call_by_name(time, "get_offset_string_from_offset_minutes", { Variant(int64_t(-90)) })), "-01:30");
	EXPECT_EQ(entries_of(call_by_name(time, "get_datetime_dict_from_datetime_string", { Variant("2024-05-06 07:08:09"), Variant(true) })),
			"year=2024, month=5, day=6, weekday=1, hour=7, minute=8, second=9");

	// The weekday flag has no default: one argument is refused by the call layer.
	const Variant only_text("2024-05-06");
	const Variant *args[] = { &only_text };
	Callable::CallError error;
	time->callp("get_datetime_dict_from_datetime_string", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
}

TEST_F(TimeSystemTest, SystemCallsByNameUseTheDefaults) {
	EXPECT_EQ(entries_of(call_by_name(time, "get_datetime_dict_from_system", {})), "year=-12, month=3, day=4, weekday=2, hour=5, minute=6, second=7, dst=true");
	EXPECT_EQ(text_of(call_by_name(time, "get_datetime_string_from_system", { Variant(true) })), "2024-11-30T23:59:58");
	EXPECT_EQ(text_of(call_by_name(time, "get_datetime_string_from_system", { Variant(false), Variant(true) })), "-012-03-04 05:06:07");
	os->ticks_usec = 5000123;
	EXPECT_EQ(int64_t(call_by_name(time, "get_ticks_msec", {})), 5000);
	EXPECT_EQ(os->utc_requests, (std::vector<bool>{ false, true, false }));
}

} // namespace
