#include "core/io/fastlz.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// The engine's FastLZ against zlib at level 1 (its fastest real compression)
// on the same data: compress and decompress, in bytes of input per second.

namespace {

// Text-like data (words drawn at random) with some noise mixed in: neither
// trivially compressible nor incompressible. The size picks the FastLZ level.
const std::vector<uint8_t> &sample(int64_t p_size) {
	static std::vector<uint8_t> small;
	static std::vector<uint8_t> large;
	std::vector<uint8_t> &data = p_size < FastLZ::LEVEL_2_THRESHOLD ? small : large;
	if (int64_t(data.size()) != p_size) {
		static const char *const words[] = { "scene ", "node ", "resource ", "signal ", "transform ", "physics ", "shader ", "mesh " };
		std::mt19937 rng(1234);
		data.clear();
		while (int64_t(data.size()) < p_size) {
			if (rng() % 16 == 0) {
				data.push_back(uint8_t(rng()));
				continue;
			}
			const char *word = words[rng() % 8];
			data.insert(data.end(), word, word + strlen(word));
		}
		data.resize(size_t(p_size));
	}
	return data;
}

void BM_FastLZ_Compress(benchmark::State &p_state) {
	const std::vector<uint8_t> &src = sample(p_state.range(0));
	std::vector<uint8_t> dst(size_t(FastLZ::get_max_compressed_size(int64_t(src.size()))));
	int64_t written = 0;
	for (auto _ : p_state) {
		written = FastLZ::compress(src.data(), int64_t(src.size()), dst.data());
		benchmark::DoNotOptimize(written);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(src.size()));
	p_state.counters["ratio"] = double(written) / double(src.size());
}

void BM_Zlib1_Compress(benchmark::State &p_state) {
	const std::vector<uint8_t> &src = sample(p_state.range(0));
	std::vector<uint8_t> dst(compressBound(uLong(src.size())));
	uLongf written = 0;
	for (auto _ : p_state) {
		written = uLongf(dst.size());
		compress2(dst.data(), &written, src.data(), uLong(src.size()), 1);
		benchmark::DoNotOptimize(written);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(src.size()));
	p_state.counters["ratio"] = double(written) / double(src.size());
}

void BM_FastLZ_Decompress(benchmark::State &p_state) {
	const std::vector<uint8_t> &src = sample(p_state.range(0));
	std::vector<uint8_t> packed(size_t(FastLZ::get_max_compressed_size(int64_t(src.size()))));
	packed.resize(size_t(FastLZ::compress(src.data(), int64_t(src.size()), packed.data())));
	std::vector<uint8_t> out(src.size());
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(FastLZ::decompress(packed.data(), int64_t(packed.size()), out.data(), int64_t(out.size())));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(src.size()));
}

void BM_Zlib1_Decompress(benchmark::State &p_state) {
	const std::vector<uint8_t> &src = sample(p_state.range(0));
	std::vector<uint8_t> packed(compressBound(uLong(src.size())));
	uLongf packed_size = uLongf(packed.size());
	compress2(packed.data(), &packed_size, src.data(), uLong(src.size()), 1);
	packed.resize(packed_size);
	std::vector<uint8_t> out(src.size());
	for (auto _ : p_state) {
		uLongf out_size = uLongf(out.size());
		benchmark::DoNotOptimize(uncompress(out.data(), &out_size, packed.data(), uLong(packed.size())));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(src.size()));
}

// 32 KiB is written at level 1, 1 MiB at level 2.
BENCHMARK(BM_FastLZ_Compress)->Arg(32 * 1024)->Arg(1024 * 1024);
BENCHMARK(BM_Zlib1_Compress)->Arg(32 * 1024)->Arg(1024 * 1024);
BENCHMARK(BM_FastLZ_Decompress)->Arg(32 * 1024)->Arg(1024 * 1024);
BENCHMARK(BM_Zlib1_Decompress)->Arg(32 * 1024)->Arg(1024 * 1024);

} // namespace
