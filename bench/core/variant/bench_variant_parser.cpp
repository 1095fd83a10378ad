#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <random>
#include <string>

// Writing and reading about 10 MB of mixed values in the text syntax, beside
// RapidJSON writing and parsing the same records as JSON (vectors become
// arrays of three numbers). Throughput is the size of each side's own text.

namespace {

void ensure_variant_ready() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		return true;
	}();
	(void)ready;
}

constexpr int RECORD_COUNT = 36000;

struct Record {
	int64_t id;
	std::string name;
	float pos[3];
	double weight;
	bool active;
	std::string tags[2];
	double values[4];
};

const std::vector<Record> &records() {
	static const std::vector<Record> data = [] {
		std::mt19937_64 rng(12345);
		std::uniform_real_distribution<double> real(-1000.0, 1000.0);
		std::vector<Record> out(RECORD_COUNT);
		for (int i = 0; i < RECORD_COUNT; i++) {
			Record &r = out[size_t(i)];
			r.id = int64_t(rng() >> 20);
			r.name = "node_" + std::to_string(i) + " \"quoted\" text";
			for (float &p : r.pos) {
				p = float(real(rng));
			}
			r.weight = real(rng);
			r.active = (rng() & 1) != 0;
			r.tags[0] = "tag" + std::to_string(rng() % 100);
			r.tags[1] = "group/" + std::to_string(rng() % 10);
			for (double &v : r.values) {
				v = real(rng);
			}
		}
		return out;
	}();
	return data;
}

Variant make_variant_data() {
	Array list;
	for (const Record &r : records()) {
		Dictionary d;
		d["id"] = r.id;
		d["name"] = String::from_utf8(r.name.c_str());
		d["pos"] = Vector3(r.pos[0], r.pos[1], r.pos[2]);
		d["weight"] = r.weight;
		d["active"] = r.active;
		PackedStringArray tags;
		tags.push_back(String::from_utf8(r.tags[0].c_str()));
		tags.push_back(String::from_utf8(r.tags[1].c_str()));
		d["tags"] = tags;
		Array values;
		for (double v : r.values) {
			values.push_back(v);
		}
		d["values"] = values;
		list.push_back(d);
	}
	return list;
}

void make_json_data(rapidjson::Document &r_doc) {
	r_doc.SetArray();
	rapidjson::Document::AllocatorType &alloc = r_doc.GetAllocator();
	for (const Record &r : records()) {
		rapidjson::Value obj(rapidjson::kObjectType);
		obj.AddMember("active", r.active, alloc);
		obj.AddMember("id", r.id, alloc);
		obj.AddMember("name", rapidjson::Value(r.name.c_str(), alloc), alloc);
		rapidjson::Value pos(rapidjson::kArrayType);
		for (float p : r.pos) {
			pos.PushBack(double(p), alloc);
		}
		obj.AddMember("pos", pos, alloc);
		rapidjson::Value tags(rapidjson::kArrayType);
		for (const std::string &t : r.tags) {
			tags.PushBack(rapidjson::Value(t.c_str(), alloc), alloc);
		}
		obj.AddMember("tags", tags, alloc);
		rapidjson::Value values(rapidjson::kArrayType);
		for (double v : r.values) {
			values.PushBack(v, alloc);
		}
		obj.AddMember("values", values, alloc);
		obj.AddMember("weight", r.weight, alloc);
		r_doc.PushBack(obj, alloc);
	}
}

const String &variant_text() {
	static const String text = [] {
		ensure_variant_ready();
		String out;
		VariantTextWriter::write_to_string(make_variant_data(), out);
		return out;
	}();
	return text;
}

const std::string &json_text() {
	static const std::string text = [] {
		rapidjson::Document doc;
		make_json_data(doc);
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		doc.Accept(writer);
		return std::string(buffer.GetString(), buffer.GetSize());
	}();
	return text;
}

void BM_VariantTextWriter_Write(benchmark::State &state) {
	ensure_variant_ready();
	const Variant data = make_variant_data();
	int64_t bytes = 0;
	for (auto _ : state) {
		String out;
		VariantTextWriter::write_to_string(data, out);
		bytes += out.length();
		benchmark::DoNotOptimize(out.ptr());
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VariantTextWriter_Write)->Unit(benchmark::kMillisecond);

void BM_VariantParser_Parse(benchmark::State &state) {
	ensure_variant_ready();
	const String &text = variant_text();
	for (auto _ : state) {
		VariantParser::StreamString ss;
		ss.s = text;
		Variant value;
		String err;
		int line = 1;
		const Error result = VariantParser::parse(&ss, value, err, line);
		if (result != OK) {
			state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_VariantParser_Parse)->Unit(benchmark::kMillisecond);

void BM_RapidJSON_Write(benchmark::State &state) {
	rapidjson::Document doc;
	make_json_data(doc);
	int64_t bytes = 0;
	for (auto _ : state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		doc.Accept(writer);
		bytes += int64_t(buffer.GetSize());
		benchmark::DoNotOptimize(buffer.GetString());
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RapidJSON_Write)->Unit(benchmark::kMillisecond);

void BM_RapidJSON_Parse(benchmark::State &state) {
	const std::string &text = json_text();
	for (auto _ : state) {
		rapidjson::Document doc;
		doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
		if (doc.HasParseError()) {
			state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(doc);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJSON_Parse)->Unit(benchmark::kMillisecond);

} // namespace
