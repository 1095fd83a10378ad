#include "core/os/time.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

VARIANT_ENUM_CAST(Time::Month);
VARIANT_ENUM_CAST(Time::Weekday);

Time *Time::singleton = nullptr;

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t DAYS_FROM_YEAR_ZERO_TO_1970 = 719528;
constexpr int64_t DAYS_PER_400_YEARS = 146097;

// Common year, then leap year.
constexpr uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};

constexpr const char *YEAR_KEY = "year";
constexpr const char *MONTH_KEY = "month";
constexpr const char *DAY_KEY = "day";
constexpr const char *WEEKDAY_KEY = "weekday";
constexpr const char *HOUR_KEY = "hour";
constexpr const char *MINUTE_KEY = "minute";
constexpr const char *SECOND_KEY = "second";
constexpr const char *DST_KEY = "dst";

bool _is_leap_year(int64_t p_year) {
	return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
}

// Days from 0000-01-01 to p_year-01-01. Products and sums wrap instead of
// overflowing: absurd years from scripts give a meaningless number, not
// undefined behaviour.
int64_t _days_before_year(int64_t p_year) {
	if (p_year > 0) {
		const int64_t prev = p_year - 1;
		return int64_t(uint64_t(p_year) * 365u + uint64_t(prev >> 2) - uint64_t(prev / 100) + uint64_t(prev / 400) + 1u);
	}
	return int64_t(uint64_t(p_year) * 365u + uint64_t(p_year / 4) - uint64_t(p_year / 100) + uint64_t(p_year / 400));
}

// Days from the start of the year to the first of the month; p_month is 1-based and valid.
int64_t _days_before_month(int64_t p_year, int p_month) {
	const uint8_t *lengths = MONTH_DAYS_TABLE[_is_leap_year(p_year) ? 1 : 0];
	int64_t days = 0;
	for (int i = 0; i < p_month - 1; i++) {
		days += lengths[i];
	}
	return days;
}

// Days from 1970-01-01 to the date; p_month is 1-based and valid.
int64_t _day_number_from_date(int64_t p_year, int p_month, int64_t p_day) {
	return int64_t(uint64_t(_days_before_year(p_year)) + uint64_t(_days_before_month(p_year, p_month)) + uint64_t(p_day - 1) - uint64_t(DAYS_FROM_YEAR_ZERO_TO_1970));
}

int64_t _weekday_from_day_number(int64_t p_day_number) {
	int64_t weekday = (p_day_number + 4) % 7; // 1970-01-01 was a Thursday.
	if (weekday < 0) {
		weekday += 7;
	}
	return weekday;
}

struct CivilDate {
	int64_t year = 1970;
	int month = 1;
	int day = 1;
	int weekday = 4;
	int hour = 0;
	int minute = 0;
	int second = 0;
};

CivilDate _date_from_unix_time(int64_t p_unix_time) {
	CivilDate date;

	const int64_t day_number = int64_t(Math::floor(double(p_unix_time) / double(SECONDS_PER_DAY)));
	int64_t seconds = p_unix_time % SECONDS_PER_DAY;
	if (seconds < 0) {
		seconds += SECONDS_PER_DAY;
	}
	date.hour = int(seconds / 3600);
	date.minute = int((seconds / 60) % 60);
	date.second = int(seconds % 60);

	// The estimate is at most one year off either way; the loops settle it.
	const int64_t days_since_year_zero = day_number + DAYS_FROM_YEAR_ZERO_TO_1970;
	int64_t year = days_since_year_zero * 400 / DAYS_PER_400_YEARS;
	while (days_since_year_zero < _days_before_year(year)) {
		year--;
	}
	while (days_since_year_zero >= _days_before_year(year + 1)) {
		year++;
	}
	int64_t day_of_year = days_since_year_zero - _days_before_year(year);

	const uint8_t *lengths = MONTH_DAYS_TABLE[_is_leap_year(year) ? 1 : 0];
	int month_index = 0;
	while (month_index < 11 && day_of_year >= lengths[month_index]) {
		day_of_year -= lengths[month_index];
		month_index++;
	}

	date.year = year;
	date.month = month_index + 1;
	date.day = int(day_of_year) + 1;
	date.weekday = int(_weekday_from_day_number(day_number));
	return date;
}

String _format_date(int64_t p_year, int64_t p_month, int64_t p_day) {
	return vformat("%04d-%02d-%02d", p_year, p_month, p_day);
}

String _format_time(int64_t p_hour, int64_t p_minute, int64_t p_second) {
	return vformat("%02d:%02d:%02d", p_hour, p_minute, p_second);
}

String _format_datetime(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour, int64_t p_minute, int64_t p_second, bool p_use_space) {
	if (p_use_space) {
		return vformat("%04d-%02d-%02d %02d:%02d:%02d", p_year, p_month, p_day, p_hour, p_minute, p_second);
	}
	return vformat("%04d-%02d-%02dT%02d:%02d:%02d", p_year, p_month, p_day, p_hour, p_minute, p_second);
}

} // namespace

// Checks the local variables year, month, day, hour, minute and second and
// returns m_ret from the calling method on the first bad value. A macro so
// that the report names the method and shows its return value.
#define VALIDATE_YMDHMS(m_ret)                                                                                                                                              \
	ERR_FAIL_COND_V_MSG(month == 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values."); \
	ERR_FAIL_COND_V_MSG(month < 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ".");                                                                          \
	ERR_FAIL_COND_V_MSG(month > 12, m_ret, "Invalid month value of: " + String::num_int64(month) + ". See the Time.Month enum for valid values.");                              \
	ERR_FAIL_COND_V_MSG(hour > 23, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                            \
	ERR_FAIL_COND_V_MSG(hour < 0, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                             \
	ERR_FAIL_COND_V_MSG(minute > 59, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                      \
	ERR_FAIL_COND_V_MSG(minute < 0, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                       \
	ERR_FAIL_COND_V_MSG(second > 59, m_ret, "Invalid second value of: " + String::num_int64(second) + " (leap seconds are not supported).");                                     \
	ERR_FAIL_COND_V_MSG(second < 0, m_ret, "Invalid second value of: " + String::num_int64(second) + ".");                                                                       \
	ERR_FAIL_COND_V_MSG(day == 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ", days are 1-indexed and cannot be 0.");                                          \
	ERR_FAIL_COND_V_MSG(day < 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ".");                                                                                \
	/* Only now is month a valid index. */                                                                                                                                      \
	const int32_t days_in_this_month = MONTH_DAYS_TABLE[_is_leap_year(year) ? 1 : 0][month - 1];                                                                              \
	ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, "Invalid day value of: " + String::num_int64(day) + " which is larger than the maximum for this month, " + String::num_int64(days_in_this_month) + ".");

// Reads the fields of a dictionary into the locals year .. second, with the
// defaults of 1970-01-01 00:00:00 for missing keys.
#define EXTRACT_FROM_DICTIONARY                                                                   \
	const int64_t year = p_datetime.has(YEAR_KEY) ? int64_t(p_datetime[YEAR_KEY]) : 1970;       \
	const int32_t month = p_datetime.has(MONTH_KEY) ? int32_t(p_datetime[MONTH_KEY]) : 1;       \
	const int32_t day = p_datetime.has(DAY_KEY) ? int32_t(p_datetime[DAY_KEY]) : 1;             \
	const int32_t hour = p_datetime.has(HOUR_KEY) ? int32_t(p_datetime[HOUR_KEY]) : 0;          \
	const int32_t minute = p_datetime.has(MINUTE_KEY) ? int32_t(p_datetime[MINUTE_KEY]) : 0;    \
	const int32_t second = p_datetime.has(SECOND_KEY) ? int32_t(p_datetime[SECOND_KEY]) : 0;

// Parses p_datetime into the locals year .. second, returning m_ret from the
// calling method when a present date or time part has fewer than three
// numbers. Missing parts keep 1970-01-01 and 00:00:00.
#define PARSE_ISO8601_STRING(m_ret)                                                                  \
	int32_t year = 1970;                                                                               \
	int32_t month = 1;                                                                                 \
	int32_t day = 1;                                                                                   \
	int32_t hour = 0;                                                                                  \
	int32_t minute = 0;                                                                                \
	int32_t second = 0;                                                                                \
	{                                                                                                  \
		bool has_date = false;                                                                         \
		bool has_time = false;                                                                         \
		String date;                                                                                   \
		String time;                                                                                   \
		if (p_datetime.find_char('T') > 0) {                                                          \
			const Vector<String> array = p_datetime.split("T", true);                                  \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string.");       \
			date = array[0];                                                                           \
			time = array[1];                                                                           \
			has_date = true;                                                                           \
			has_time = true;                                                                           \
		} else if (p_datetime.find_char(' ') > 0) {                                                   \
			const Vector<String> array = p_datetime.split(" ", true);                                  \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string.");       \
			date = array[0];                                                                           \
			time = array[1];                                                                           \
			has_date = true;                                                                           \
			has_time = true;                                                                           \
		} else if (p_datetime.find_char('-', 1) >= 1) {                                               \
			date = p_datetime;                                                                         \
			has_date = true;                                                                           \
		} else if (p_datetime.find_char(':') > 0) {                                                   \
			time = p_datetime;                                                                         \
			has_time = true;                                                                           \
		}                                                                                              \
		if (has_date) {                                                                                \
			const Vector<int32_t> array = date.split_ints("-", false);                                 \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 date string.");            \
			year = array[0];                                                                           \
			month = array[1];                                                                          \
			day = array[2];                                                                            \
			/* A leading "-" is the sign of the year, which splitting dropped. */                     \
			if (p_datetime.find_char('-') == 0) {                                                     \
				year = int32_t(0u - uint32_t(year));                                                   \
			}                                                                                          \
		}                                                                                              \
		if (has_time) {                                                                                \
			const Vector<int32_t> array = time.split_ints(":", false);                                 \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 time string.");            \
			hour = array[0];                                                                           \
			minute = array[1];                                                                         \
			second = array[2];                                                                         \
		}                                                                                              \
	}

Time *Time::get_singleton() {
	return singleton;
}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	const CivilDate date = _date_from_unix_time(p_unix_time_val);
	Dictionary datetime;
	datetime[YEAR_KEY] = date.year;
	datetime[MONTH_KEY] = date.month;
	datetime[DAY_KEY] = date.day;
	datetime[WEEKDAY_KEY] = date.weekday;
	datetime[HOUR_KEY] = date.hour;
	datetime[MINUTE_KEY] = date.minute;
	datetime[SECOND_KEY] = date.second;
	return datetime;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	const CivilDate date = _date_from_unix_time(p_unix_time_val);
	Dictionary datetime;
	datetime[YEAR_KEY] = date.year;
	datetime[MONTH_KEY] = date.month;
	datetime[DAY_KEY] = date.day;
	datetime[WEEKDAY_KEY] = date.weekday;
	return datetime;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	const CivilDate date = _date_from_unix_time(p_unix_time_val);
	Dictionary datetime;
	datetime[HOUR_KEY] = date.hour;
	datetime[MINUTE_KEY] = date.minute;
	datetime[SECOND_KEY] = date.second;
	return datetime;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	const CivilDate date = _date_from_unix_time(p_unix_time_val);
	return _format_datetime(date.year, date.month, date.day, date.hour, date.minute, date.second, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	const CivilDate date = _date_from_unix_time(p_unix_time_val);
	return _format_date(date.year, date.month, date.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	const CivilDate date = _date_from_unix_time(p_unix_time_val);
	return _format_time(date.hour, date.minute, date.second);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	PARSE_ISO8601_STRING(Dictionary())
	Dictionary datetime;
	datetime[YEAR_KEY] = year;
	// Kept as a byte, as the system date record holds it.
	const uint8_t month_byte = uint8_t(month);
	datetime[MONTH_KEY] = month_byte;
	datetime[DAY_KEY] = day;
	// A month outside the calendar has no start day, so no weekday either.
	if (p_weekday && month_byte >= 1 && month_byte <= 12) {
		datetime[WEEKDAY_KEY] = _weekday_from_day_number(_day_number_from_date(year, month_byte, day));
	}
	datetime[HOUR_KEY] = hour;
	datetime[MINUTE_KEY] = minute;
	datetime[SECOND_KEY] = second;
	return datetime;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	EXTRACT_FROM_DICTIONARY
	VALIDATE_YMDHMS("")
	return _format_datetime(year, month, day, hour, minute, second, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	EXTRACT_FROM_DICTIONARY
	VALIDATE_YMDHMS(0)
	const int64_t day_number = _day_number_from_date(year, month, day);
	return int64_t(uint64_t(day_number) * uint64_t(SECONDS_PER_DAY) + uint64_t(hour * 3600 + minute * 60 + second));
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	PARSE_ISO8601_STRING(-1)
	VALIDATE_YMDHMS(0)
	const int64_t day_number = _day_number_from_date(year, month, day);
	return int64_t(uint64_t(day_number) * uint64_t(SECONDS_PER_DAY) + uint64_t(hour * 3600 + minute * 60 + second));
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	const bool negative = p_offset_minutes < 0;
	// The magnitude through unsigned arithmetic, so the most negative value has one.
	const uint64_t magnitude = negative ? 0u - uint64_t(p_offset_minutes) : uint64_t(p_offset_minutes);
	return vformat("%s%02d:%02d", negative ? "-" : "+", int64_t(magnitude / 60), int64_t(magnitude % 60));
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary datetime;
	datetime[YEAR_KEY] = dt.year;
	datetime[MONTH_KEY] = dt.month;
	datetime[DAY_KEY] = dt.day;
	datetime[WEEKDAY_KEY] = dt.weekday;
	datetime[HOUR_KEY] = dt.hour;
	datetime[MINUTE_KEY] = dt.minute;
	datetime[SECOND_KEY] = dt.second;
	datetime[DST_KEY] = dt.dst;
	return datetime;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary date;
	date[YEAR_KEY] = dt.year;
	date[MONTH_KEY] = dt.month;
	date[DAY_KEY] = dt.day;
	date[WEEKDAY_KEY] = dt.weekday;
	return date;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary time;
	time[HOUR_KEY] = dt.hour;
	time[MINUTE_KEY] = dt.minute;
	time[SECOND_KEY] = dt.second;
	return time;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), String());
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return _format_datetime(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), String());
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return _format_date(dt.year, dt.month, dt.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), String());
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return _format_time(dt.hour, dt.minute, dt.second);
}

Dictionary Time::get_time_zone_from_system() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary zone;
	zone["bias"] = info.bias;
	zone["name"] = info.name;
	return zone;
}

double Time::get_unix_time_from_system() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), 0.0);
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), 0);
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), 0);
	return OS::get_singleton()->get_ticks_usec();
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	// A refused second instance must not take the pointer from the first.
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_datetime_string", "datetime", "weekday"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_string", "datetime"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	BIND_ENUM_CONSTANT(MONTH_JANUARY);
	BIND_ENUM_CONSTANT(MONTH_FEBRUARY);
	BIND_ENUM_CONSTANT(MONTH_MARCH);
	BIND_ENUM_CONSTANT(MONTH_APRIL);
	BIND_ENUM_CONSTANT(MONTH_MAY);
	BIND_ENUM_CONSTANT(MONTH_JUNE);
	BIND_ENUM_CONSTANT(MONTH_JULY);
	BIND_ENUM_CONSTANT(MONTH_AUGUST);
	BIND_ENUM_CONSTANT(MONTH_SEPTEMBER);
	BIND_ENUM_CONSTANT(MONTH_OCTOBER);
	BIND_ENUM_CONSTANT(MONTH_NOVEMBER);
	BIND_ENUM_CONSTANT(MONTH_DECEMBER);

	BIND_ENUM_CONSTANT(WEEKDAY_SUNDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_MONDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_TUESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_WEDNESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_THURSDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_FRIDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_SATURDAY);
}
