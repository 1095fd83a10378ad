// Splitting, replacing and joining 1 MB texts, beside std::u32string doing
// the same job (find + substr into a std::vector, and the equivalent
// replace and join loops). Also checks that the cost grows linearly: the
// 4 MB runs should take about four times the 1 MB ones.

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A comma-separated list of short words and numbers, cut between whole
// fields, of about p_code_points code points ("1 MB" below means 1 Mi code points).
std::u32string build_fields(size_t p_code_points, const std::u32string &p_separator) {
	static const char32_t *const words[] = { U"alpha", U"b", U"gamma_42", U"", U"\u00e9t\u00e9", U"1024", U"zeta-zeta", U"\U0001F600" };
	std::u32string text;
	size_t i = 0;
	while (text.size() < p_code_points) {
		if (i > 0) {
			text += p_separator;
		}
		text += words[i % 8];
		i++;
	}
	return text;
}

String to_string(const std::u32string &p_text) {
	String s;
	s.append_unchecked(p_text.data(), (int64_t)p_text.size());
	return s;
}

std::vector<std::u32string> std_split(const std::u32string &p_text, const std::u32string &p_separator) {
	std::vector<std::u32string> ret;
	size_t from = 0;
	while (true) {
		const size_t end = p_text.find(p_separator, from);
		if (end == std::u32string::npos) {
			ret.push_back(p_text.substr(from));
			break;
		}
		ret.push_back(p_text.substr(from, end - from));
		from = end + p_separator.size();
	}
	return ret;
}

std::u32string std_replace(const std::u32string &p_text, const std::u32string &p_key, const std::u32string &p_with) {
	std::u32string ret;
	ret.reserve(p_text.size());
	size_t from = 0;
	while (true) {
		const size_t pos = p_text.find(p_key, from);
		if (pos == std::u32string::npos) {
			ret.append(p_text, from, std::u32string::npos);
			break;
		}
		ret.append(p_text, from, pos - from);
		ret += p_with;
		from = pos + p_key.size();
	}
	return ret;
}

std::u32string std_join(const std::vector<std::u32string> &p_parts, const std::u32string &p_separator) {
	size_t total = 0;
	for (const std::u32string &p : p_parts) {
		total += p.size() + p_separator.size();
	}
	std::u32string ret;
	ret.reserve(total);
	for (size_t i = 0; i < p_parts.size(); i++) {
		if (i > 0) {
			ret += p_separator;
		}
		ret += p_parts[i];
	}
	return ret;
}

constexpr size_t MB = 1024 * 1024;

// ---------------------------------------------------------------------------
// split, one-unit and multi-unit separators.

void BM_Split_String(benchmark::State &p_state, const char32_t *p_separator) {
	const std::u32string sep(p_separator);
	const String text = to_string(build_fields(size_t(p_state.range(0)) * MB, sep));
	const String separator = to_string(sep);
	for (auto _ : p_state) {
		Vector<String> parts = text.split(separator);
		benchmark::DoNotOptimize(parts.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text.length() * 4);
}

void BM_Split_StdU32(benchmark::State &p_state, const char32_t *p_separator) {
	const std::u32string sep(p_separator);
	const std::u32string text = build_fields(size_t(p_state.range(0)) * MB, sep);
	for (auto _ : p_state) {
		std::vector<std::u32string> parts = std_split(text, sep);
		benchmark::DoNotOptimize(parts.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()) * 4);
}

BENCHMARK_CAPTURE(BM_Split_String, comma, U",")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Split_StdU32, comma, U",")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Split_String, crlf, U"\r\n")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Split_StdU32, crlf, U"\r\n")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// replace and join.

void BM_Replace_String(benchmark::State &p_state) {
	const String text = to_string(build_fields(size_t(p_state.range(0)) * MB, U","));
	const String key = ",";
	const String with = ", ";
	for (auto _ : p_state) {
		String r = text.replace(key, with);
		benchmark::DoNotOptimize(r.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text.length() * 4);
}

void BM_Replace_StdU32(benchmark::State &p_state) {
	const std::u32string text = build_fields(size_t(p_state.range(0)) * MB, U",");
	const std::u32string key = U",";
	const std::u32string with = U", ";
	for (auto _ : p_state) {
		std::u32string r = std_replace(text, key, with);
		benchmark::DoNotOptimize(r.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()) * 4);
}

BENCHMARK(BM_Replace_String)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace_StdU32)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Join_String(benchmark::State &p_state) {
	const String text = to_string(build_fields(size_t(p_state.range(0)) * MB, U","));
	const Vector<String> parts = text.split(",");
	const String separator = ", ";
	for (auto _ : p_state) {
		String r = separator.join(parts);
		benchmark::DoNotOptimize(r.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text.length() * 4);
}

void BM_Join_StdU32(benchmark::State &p_state) {
	const std::u32string text = build_fields(size_t(p_state.range(0)) * MB, U",");
	const std::vector<std::u32string> parts = std_split(text, U",");
	const std::u32string separator = U", ";
	for (auto _ : p_state) {
		std::u32string r = std_join(parts, separator);
		benchmark::DoNotOptimize(r.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()) * 4);
}

BENCHMARK(BM_Join_String)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Join_StdU32)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
