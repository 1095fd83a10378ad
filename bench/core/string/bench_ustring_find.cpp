// String::find beside std::u32string::find on the same 1 Mi code-point texts
// (4 MiB of units), with the needle only at the very end so both scan the
// whole text. Needle lengths 2, 8, 64 and 1024.
//
// Texts:
// - prose: English-like words; the needle is the text's last words, so its
//   first unit occurs often and short partial matches are common.
// - random4: uniformly random over "acgt", needle too, then a "z" that
//   occurs nowhere else: many partial matches of a few units.
// - uniform: "aaaa...a" with the needle "aa...ab": every position matches
//   all but the last unit of the needle (the classic quadratic case for a
//   search that compares at each position).
// - uniform_mid: "aaaa...a" with the needle "a..aba..a": every position
//   matches the first and last unit and half of the needle.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

constexpr size_t TEXT_UNITS = size_t(1) << 20;

enum class Kind {
	PROSE,
	RANDOM4,
	UNIFORM,
	UNIFORM_MID,
};

struct Corpus {
	std::u32string text;
	std::u32string needle;
};

// The needle of p_len units ends the text; it occurs nowhere before.
Corpus make_corpus(Kind p_kind, size_t p_len) {
	Corpus c;
	switch (p_kind) {
		case Kind::PROSE: {
			static const char32_t *const words[] = { U"the", U"quick", U"brown", U"fox", U"jumps", U"over", U"lazy", U"dog", U"and", U"then", U"runs", U"far", U"away" };
			std::mt19937 rng(1);
			while (c.text.size() < TEXT_UNITS) {
				c.text += words[rng() % 13];
				c.text += U' ';
			}
			// A tail no earlier part of the text can contain: an "!" in every 64 units.
			for (size_t i = 0; i < p_len; i++) {
				c.needle += i % 64 == 63 || i + 1 == p_len ? U'!' : c.text[i % 500];
			}
		} break;
		case Kind::RANDOM4: {
			std::mt19937 rng(2);
			static const char32_t letters[] = { U'a', U'c', U'g', U't' };
			for (size_t i = 0; i < TEXT_UNITS; i++) {
				c.text += letters[rng() % 4];
			}
			for (size_t i = 0; i + 1 < p_len; i++) {
				c.needle += letters[rng() % 4];
			}
			c.needle += U'z';
		} break;
		case Kind::UNIFORM: {
			c.text.assign(TEXT_UNITS, U'a');
			c.needle.assign(p_len - 1, U'a');
			c.needle += U'b';
		} break;
		case Kind::UNIFORM_MID: {
			c.text.assign(TEXT_UNITS, U'a');
			c.needle.assign(p_len, U'a');
			c.needle[p_len / 2] = U'b';
		} break;
	}
	c.text.resize(TEXT_UNITS - p_len);
	c.text += c.needle;
	return c;
}

String to_string(const std::u32string &p_text) {
	String s;
	s.append_unchecked(p_text.data(), (int64_t)p_text.size());
	return s;
}

void BM_Find_String(benchmark::State &p_state, Kind p_kind) {
	const Corpus c = make_corpus(p_kind, (size_t)p_state.range(0));
	const String text = to_string(c.text);
	const String needle = to_string(c.needle);
	const int expected = (int)(c.text.size() - c.needle.size());
	for (auto _ : p_state) {
		const int found = text.find(needle);
		benchmark::DoNotOptimize(found);
		if (found != expected) {
			p_state.SkipWithError("wrong position");
			break;
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(c.text.size()));
}

void BM_Find_U32String(benchmark::State &p_state, Kind p_kind) {
	const Corpus c = make_corpus(p_kind, (size_t)p_state.range(0));
	const size_t expected = c.text.size() - c.needle.size();
	for (auto _ : p_state) {
		const size_t found = c.text.find(c.needle);
		benchmark::DoNotOptimize(found);
		if (found != expected) {
			p_state.SkipWithError("wrong position");
			break;
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(c.text.size()));
}

#define FIND_BENCHMARKS(m_name, m_kind)                                                                        \
	BENCHMARK_CAPTURE(BM_Find_String, m_name, m_kind)->Arg(2)->Arg(8)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond); \
	BENCHMARK_CAPTURE(BM_Find_U32String, m_name, m_kind)->Arg(2)->Arg(8)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond)

FIND_BENCHMARKS(prose, Kind::PROSE);
FIND_BENCHMARKS(random4, Kind::RANDOM4);
FIND_BENCHMARKS(uniform, Kind::UNIFORM);
FIND_BENCHMARKS(uniform_mid, Kind::UNIFORM_MID);

} // namespace
