#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>

// Reading and writing a mixed document of about 1 MB (objects, arrays,
// integral and fractional numbers, escaped and non-ASCII text, literals)
// with the engine's JSON beside RapidJSON doing the same work. The engine
// reads from a String it already holds; RapidJSON reads UTF-8 bytes.

namespace {

void ensure_ready() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		// Class records are filled on the main thread.
		if (!Thread::is_main_thread()) {
			Thread::make_main_thread();
		}
		ClassDB::register_class<JSON>();
		return true;
	}();
	(void)ready;
}

// Deterministic: record i always has the same content.
const std::string &mixed_document_utf8() {
	static const std::string text = [] {
		std::string out = "{\"version\": 3, \"records\": [\n";
		uint64_t state = 0x2545F4914F6CDD1DULL;
		int i = 0;
		while (out.size() < 1000000) {
			state ^= state << 13;
			state ^= state >> 7;
			state ^= state << 17;
			if (i > 0) {
				out += ",\n";
			}
			out += "  {\"id\": " + std::to_string(i);
			out += ", \"name\": \"item " + std::to_string(state % 100000) + " \\\"quoted\\\" caf\xc3\xa9\\n\\u00e9\"";
			out += ", \"score\": " + std::to_string(double(state % 1000000) / 977.0);
			out += ", \"big\": " + std::to_string(int64_t(state >> 12)) + "e-3";
			out += ", \"active\": " + std::string(state & 1 ? "true" : "false");
			out += ", \"parent\": null";
			out += ", \"position\": [" + std::to_string(int(state % 2000) - 1000) + ", " + std::to_string(double(state % 777) / 7.0) + ", -0.5]";
			out += ", \"tags\": [\"alpha\", \"beta\", \"gamma\"]";
			out += ", \"nested\": {\"depth\": {\"level\": [[1, 2], [3, 4]]}}}";
			i++;
		}
		out += "\n]}";
		return out;
	}();
	return text;
}

const String &mixed_document() {
	static const String text = String::from_utf8(mixed_document_utf8().c_str());
	return text;
}

void BM_JSON_Parse(benchmark::State &state) {
	ensure_ready();
	const String &text = mixed_document();
	for (auto _ : state) {
		Ref<JSON> json;
		json.instantiate();
		const Error err = json->parse(text);
		if (err != OK) {
			state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(json->get_data());
	}
	state.SetBytesProcessed(state.iterations() * int64_t(mixed_document_utf8().size()));
}
BENCHMARK(BM_JSON_Parse)->Unit(benchmark::kMillisecond);

void BM_RapidJSON_Parse(benchmark::State &state) {
	const std::string &text = mixed_document_utf8();
	for (auto _ : state) {
		rapidjson::Document document;
		document.Parse(text.c_str(), text.size());
		if (document.HasParseError()) {
			state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(document);
	}
	state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_RapidJSON_Parse)->Unit(benchmark::kMillisecond);

void BM_JSON_Stringify(benchmark::State &state) {
	ensure_ready();
	const Variant value = JSON::parse_string(mixed_document());
	const bool pretty = state.range(0) != 0;
	int64_t bytes = 0;
	for (auto _ : state) {
		// Insertion order, as RapidJSON writes members in document order.
		const String text = JSON::stringify(value, pretty ? "    " : "", false, true);
		bytes += text.length();
		benchmark::DoNotOptimize(text);
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JSON_Stringify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RapidJSON_Stringify(benchmark::State &state) {
	rapidjson::Document document;
	document.Parse(mixed_document_utf8().c_str(), mixed_document_utf8().size());
	const bool pretty = state.range(0) != 0;
	int64_t bytes = 0;
	for (auto _ : state) {
		rapidjson::StringBuffer buffer;
		if (pretty) {
			rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
			document.Accept(writer);
		} else {
			rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
			document.Accept(writer);
		}
		bytes += int64_t(buffer.GetSize());
		benchmark::DoNotOptimize(buffer.GetString());
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RapidJSON_Stringify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
