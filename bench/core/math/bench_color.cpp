#include "core/math/color.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char *const codes[] = { "#ff8000", "80808080", "#abc", "1f2e3d4c", "#FFF0", "c0ffee" };
const char *const names[] = { "alice blue", "Dark-Slate_Gray", "YELLOWGREEN", "web gray", "no such colour", "Hot Pink" };

// Parsing hexadecimal colour codes held in engine strings.
void BM_Color_Html(benchmark::State &p_state) {
	std::vector<String> texts;
	for (const char *c : codes) {
		texts.push_back(String(c));
	}
	for (auto _ : p_state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(Color::html(t));
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * (int64_t)texts.size());
}
BENCHMARK(BM_Color_Html);

// The standard library doing the same job: strtoul over the digits, then one
// scale per component (no shorthand, no validation report).
void BM_Std_HexParse(benchmark::State &p_state) {
	std::vector<std::string> texts(std::begin(codes), std::end(codes));
	for (auto _ : p_state) {
		for (const std::string &t : texts) {
			const char *digits = t.c_str() + (t[0] == '#');
			const unsigned long v = std::strtoul(digits, nullptr, 16);
			benchmark::DoNotOptimize(Color((v >> 16 & 0xFF) / 255.0f, (v >> 8 & 0xFF) / 255.0f, (v & 0xFF) / 255.0f));
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * (int64_t)texts.size());
}
BENCHMARK(BM_Std_HexParse);

// Name lookups, normalisation included.
void BM_Color_FindNamedColor(benchmark::State &p_state) {
	std::vector<String> texts;
	for (const char *n : names) {
		texts.push_back(String(n));
	}
	for (auto _ : p_state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(Color::find_named_color(t));
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * (int64_t)texts.size());
}
BENCHMARK(BM_Color_FindNamedColor);

// The standard library doing the same job: normalise into a std::string and
// look it up in an unordered_map of the normalised table names.
void BM_Std_UnorderedMapNameLookup(benchmark::State &p_state) {
	std::unordered_map<std::string, int> map;
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		const CharString name = Color::get_named_color_name(i).utf8();
		std::string key;
		for (const char *c = name.get_data(); *c; c++) {
			if (*c != '_') {
				key += *c;
			}
		}
		map[key] = i;
	}
	std::vector<std::string> texts(std::begin(names), std::end(names));
	for (auto _ : p_state) {
		for (const std::string &t : texts) {
			std::string key;
			for (char c : t) {
				if (c != ' ' && c != '-' && c != '_' && c != '\'' && c != '.') {
					key += (char)((c >= 'a' && c <= 'z') ? c - 32 : c);
				}
			}
			const auto it = map.find(key);
			benchmark::DoNotOptimize(it == map.end() ? -1 : it->second);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * (int64_t)texts.size());
}
BENCHMARK(BM_Std_UnorderedMapNameLookup);

} // namespace
