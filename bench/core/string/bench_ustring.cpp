// UTF-8 decoding into String and encoding back, beside the standard
// library's converters doing the same job on the same ~64 KB texts:
// std::codecvt<char32_t, char8_t, std::mbstate_t> (both directions) and
// std::mbrtoc32 under a UTF-8 C locale (decoding).

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cuchar>
#include <locale>
#include <string>

namespace {

constexpr size_t TEXT_BYTES = 64 * 1024;

// Repeats p_chunk up to about TEXT_BYTES, cutting only between whole copies so the
// text stays valid UTF-8.
std::string build_text(const char *p_chunk) {
	const std::string chunk(p_chunk);
	std::string text;
	while (text.size() + chunk.size() <= TEXT_BYTES) {
		text += chunk;
	}
	return text;
}

// Mostly English with the odd accented word: the common case of file names,
// settings and scripts.
const std::string &ascii_heavy_text() {
	static const std::string text = build_text(
			"The quick brown fox jumps over the lazy dog near the caf\u00e9; "
			"render_target.size = Vector2(1920, 1080) # set on start-up\n"
			"func _process(delta):\n\tposition += velocity * delta\n");
	return text;
}

// Latin, Greek, Cyrillic, CJK and emoji in roughly equal parts.
const std::string &mixed_text() {
	static const std::string text = build_text(
			"Hello, world! Gr\u00fc\u00dfe aus K\u00f6ln. "
			"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5. "
			"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! "
			"\u3053\u3093\u306b\u3061\u306f\u4e16\u754c\u3002\u4f60\u597d\uff0c\u4e16\u754c\u3002 "
			"\U0001F600\U0001F680\U0001F30D\n");
	return text;
}

using Utf8Facet = std::codecvt<char32_t, char8_t, std::mbstate_t>;

const Utf8Facet &utf8_facet() {
	return std::use_facet<Utf8Facet>(std::locale::classic());
}

// ---------------------------------------------------------------------------
// Decoding.

void BM_Decode_String(benchmark::State &p_state, const std::string &(*p_text)()) {
	const std::string &text = p_text();
	for (auto _ : p_state) {
		String s;
		const Error err = s.append_utf8(text.data(), (int64_t)text.size());
		benchmark::DoNotOptimize(err);
		benchmark::DoNotOptimize(s.get_data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
}

void BM_Decode_Codecvt(benchmark::State &p_state, const std::string &(*p_text)()) {
	const std::string &text = p_text();
	const Utf8Facet &facet = utf8_facet();
	const char8_t *from = reinterpret_cast<const char8_t *>(text.data());
	for (auto _ : p_state) {
		std::u32string out;
		out.resize(text.size()); // One code point per byte at most.
		std::mbstate_t state{};
		const char8_t *from_next = nullptr;
		char32_t *to_next = nullptr;
		const auto result = facet.in(state, from, from + text.size(), from_next, out.data(), out.data() + out.size(), to_next);
		out.resize(size_t(to_next - out.data()));
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
}

void BM_Decode_Mbrtoc32(benchmark::State &p_state, const std::string &(*p_text)()) {
	if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr && std::setlocale(LC_CTYPE, ".UTF-8") == nullptr) {
		p_state.SkipWithError("no UTF-8 C locale");
		return;
	}
	const std::string &text = p_text();
	for (auto _ : p_state) {
		std::u32string out;
		out.reserve(text.size());
		std::mbstate_t state{};
		const char *src = text.data();
		const char *const end = src + text.size();
		while (src < end) {
			char32_t c = 0;
			const size_t n = std::mbrtoc32(&c, src, size_t(end - src), &state);
			if (n == 0 || n > size_t(end - src)) {
				break; // NUL, or invalid or incomplete input (none in these texts).
			}
			out.push_back(c);
			src += n;
		}
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
	std::setlocale(LC_CTYPE, "C");
}

// ---------------------------------------------------------------------------
// Encoding. Bytes processed are the UTF-8 bytes produced, so the rates
// compare directly with decoding.

void BM_Encode_String(benchmark::State &p_state, const std::string &(*p_text)()) {
	const std::string &text = p_text();
	const String s = String::from_utf8(text.data(), (int64_t)text.size());
	for (auto _ : p_state) {
		const CharString utf8 = s.utf8();
		benchmark::DoNotOptimize(utf8.get_data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
}

void BM_Encode_Codecvt(benchmark::State &p_state, const std::string &(*p_text)()) {
	const std::string &text = p_text();
	const String s = String::from_utf8(text.data(), (int64_t)text.size());
	const std::u32string source(s.get_data(), size_t(s.length()));
	const Utf8Facet &facet = utf8_facet();
	for (auto _ : p_state) {
		std::u8string out;
		out.resize(source.size() * 4); // Four bytes per code point at most.
		std::mbstate_t state{};
		const char32_t *from_next = nullptr;
		char8_t *to_next = nullptr;
		const auto result = facet.out(state, source.data(), source.data() + source.size(), from_next, out.data(), out.data() + out.size(), to_next);
		out.resize(size_t(to_next - out.data()));
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
}

BENCHMARK_CAPTURE(BM_Decode_String, ascii_heavy, ascii_heavy_text);
BENCHMARK_CAPTURE(BM_Decode_Codecvt, ascii_heavy, ascii_heavy_text);
BENCHMARK_CAPTURE(BM_Decode_Mbrtoc32, ascii_heavy, ascii_heavy_text);
BENCHMARK_CAPTURE(BM_Decode_String, mixed, mixed_text);
BENCHMARK_CAPTURE(BM_Decode_Codecvt, mixed, mixed_text);
BENCHMARK_CAPTURE(BM_Decode_Mbrtoc32, mixed, mixed_text);

BENCHMARK_CAPTURE(BM_Encode_String, ascii_heavy, ascii_heavy_text);
BENCHMARK_CAPTURE(BM_Encode_Codecvt, ascii_heavy, ascii_heavy_text);
BENCHMARK_CAPTURE(BM_Encode_String, mixed, mixed_text);
BENCHMARK_CAPTURE(BM_Encode_Codecvt, mixed, mixed_text);

} // namespace
