// Binary value encoding of a mixed payload (an array of records, each a
// dictionary of numbers, strings and nested arrays), beside RapidJSON
// writing and parsing the same data as JSON text.

#include "core/io/marshalls.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace {

constexpr int RECORD_COUNT = 2000;

std::string record_name(int p_index) {
	return "record_" + std::to_string(p_index * 7919 % 100003);
}

Variant build_payload() {
	Array records;
	for (int i = 0; i < RECORD_COUNT; i++) {
		Dictionary record;
		record[String("id")] = int64_t(i) * 1000003;
		record[String("name")] = String(record_name(i).c_str());
		record[String("score")] = double(i) * 0.37;
		record[String("active")] = (i % 3) == 0;
		Array tags;
		tags.push_back(String("alpha"));
		tags.push_back(String("beta"));
		tags.push_back(int64_t(i % 17));
		record[String("tags")] = tags;
		Array position;
		position.push_back(double(i) * 1.5);
		position.push_back(double(-i) * 0.25);
		record[String("position")] = position;
		records.push_back(record);
	}
	return records;
}

void build_json(rapidjson::Document &r_document) {
	r_document.SetArray();
	rapidjson::Document::AllocatorType &allocator = r_document.GetAllocator();
	for (int i = 0; i < RECORD_COUNT; i++) {
		rapidjson::Value record(rapidjson::kObjectType);
		record.AddMember("id", int64_t(i) * 1000003, allocator);
		const std::string name = record_name(i);
		record.AddMember("name", rapidjson::Value(name.c_str(), rapidjson::SizeType(name.size()), allocator), allocator);
		record.AddMember("score", double(i) * 0.37, allocator);
		record.AddMember("active", (i % 3) == 0, allocator);
		rapidjson::Value tags(rapidjson::kArrayType);
		tags.PushBack("alpha", allocator);
		tags.PushBack("beta", allocator);
		tags.PushBack(i % 17, allocator);
		record.AddMember("tags", tags, allocator);
		rapidjson::Value position(rapidjson::kArrayType);
		position.PushBack(double(i) * 1.5, allocator);
		position.PushBack(double(-i) * 0.25, allocator);
		record.AddMember("position", position, allocator);
		r_document.PushBack(record, allocator);
	}
}

PackedByteArray encode_payload(const Variant &p_payload) {
	int len = 0;
	encode_variant(p_payload, nullptr, len);
	PackedByteArray bytes;
	bytes.resize(len);
	encode_variant(p_payload, bytes.ptrw(), len);
	return bytes;
}

std::string write_json(const rapidjson::Document &p_document) {
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
	p_document.Accept(writer);
	return std::string(buffer.GetString(), buffer.GetSize());
}

// Size pass, allocation of the exact size, writing pass.
void BM_EncodeVariant(benchmark::State &p_state) {
	const Variant payload = build_payload();
	int64_t bytes = 0;
	for (auto _ : p_state) {
		PackedByteArray out = encode_payload(payload);
		bytes = out.size();
		benchmark::DoNotOptimize(out.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * bytes);
	p_state.counters["output_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeVariant)->Unit(benchmark::kMicrosecond);

void BM_DecodeVariant(benchmark::State &p_state) {
	const PackedByteArray bytes = encode_payload(build_payload());
	for (auto _ : p_state) {
		Variant value;
		int used = 0;
		const Error err = decode_variant(value, bytes.ptr(), int(bytes.size()), &used);
		if (err != OK) {
			p_state.SkipWithError("decode failed");
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeVariant)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonWrite(benchmark::State &p_state) {
	rapidjson::Document document;
	build_json(document);
	int64_t bytes = 0;
	for (auto _ : p_state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		document.Accept(writer);
		bytes = int64_t(buffer.GetSize());
		benchmark::DoNotOptimize(buffer.GetString());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * bytes);
	p_state.counters["output_bytes"] = double(bytes);
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonParse(benchmark::State &p_state) {
	rapidjson::Document source;
	build_json(source);
	const std::string text = write_json(source);
	for (auto _ : p_state) {
		rapidjson::Document document;
		document.Parse(text.c_str(), text.size());
		if (document.HasParseError()) {
			p_state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(document.Size());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMicrosecond);

} // namespace
