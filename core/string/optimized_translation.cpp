#include "core/string/optimized_translation.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

// Short-text compression in the smaz layout: a byte below 254 stands for an
// entry of the codebook, 254 is followed by one literal byte and 255 by a
// length L and then L + 1 literal bytes. The codebook favours the fragments
// of interface text.
const char *const CODEBOOK[] = {
	" ", "e", "t", "a", "o", "i", "n", "s", "r", "h", "l", "d", "c", "u", "m", "f", "p", "g", "w",
	"y", "b", ",", ".", "v", "k", "x", "j", "q", "z", "S", "T", "A", "C", "E", "I", "P", "R", "M",
	"N", "O", "D", "L", "F", ":", "!", "?", "'", "\"", "-", "(", ")", "%", "/", "\n", "0", "1", "_",
	"th", "he", "in", "er", "an", "re", "on", "en", "at", "es", "ed", "nd", "to", "or", "ea", "ti",
	"ar", "te", "ng", "al", "it", "as", "is", "ha", "et", "se", "ou", "of", "le", "sa", "ve", "ro",
	"ra", "ri", "hi", "ne", "me", "de", "co", "ta", "ec", "si", "ll", "so", "na", "li", "la", "el",
	"ma", "di", "ic", "ch", "nt", "st", "ss", "ly", "ge", "ut", "us", "e ", "s ", "t ", "d ", "n ",
	"y ", "r ", "o ", "f ", "l ", ", ", ". ", " t", " a", " s", " o", " w", " c", " b", " f", " p",
	" m", " i", " d", " h", " l", " r", " n", " e", " u", " v", " g", "the", "and", "ing", "ion",
	"ent", "tio", "for", "ate", "ver", "ter", "her", "ere", "con", "res", "ers", "all", "not", "are",
	"you", "ted", "com", "pro", "ati", "ect", "ons", "ive", "ith", "his", "int", "ess", "est", "ave",
	"ome", "ble", "ore", "ill", "our", "out", "file", "this", "that", "with", "from", "have", "will",
	"name", "save", "open", "load", "edit", "new", "add", "set", "select", "delete", "error", "value",
	"type", "path", "node", "project", "scene", "import", "export", "enable", "default", "settings",
	"The ", "the ", " the ", "tion", "ation", "ment", "ing ", "ed ", "es ", "er ", "ion ", "ted ",
	" of ", " to ", " and ", " in ", "Failed", "Invalid", "cannot", "Cannot", "there", "Please",
	"...", "\n\n",
};

constexpr int32_t CODEBOOK_SIZE = int32_t(sizeof(CODEBOOK) / sizeof(CODEBOOK[0]));
static_assert(CODEBOOK_SIZE <= 254, "Codes 254 and 255 introduce literal bytes.");

constexpr int32_t LITERAL_ONE = 254;
constexpr int32_t LITERAL_RUN = 255;
constexpr int32_t MAX_LITERAL_RUN = 256;

// Codebook entries grouped by their first byte, longest first, so the
// compressor tries the longest match first.
struct CodebookIndex {
	LocalVector<uint8_t> by_first_byte[256];
	uint8_t lengths[CODEBOOK_SIZE];

	CodebookIndex() {
		for (int32_t code = 0; code < CODEBOOK_SIZE; code++) {
			lengths[code] = uint8_t(strlen(CODEBOOK[code]));
		}
		for (int32_t code = 0; code < CODEBOOK_SIZE; code++) {
			LocalVector<uint8_t> &list = by_first_byte[uint8_t(CODEBOOK[code][0])];
			uint32_t at = 0;
			while (at < list.size() && lengths[list[at]] >= lengths[code]) {
				at++;
			}
			list.insert(at, uint8_t(code));
		}
	}
};

const CodebookIndex &codebook_index() {
	static const CodebookIndex index;
	return index;
}

// Writes the pending literal bytes; false when they do not fit.
bool flush_literals(const uint8_t *p_literals, int32_t p_count, uint8_t *r_out, int32_t p_out_size, int32_t &r_written) {
	while (p_count > 0) {
		const int32_t run = p_count > MAX_LITERAL_RUN ? MAX_LITERAL_RUN : p_count;
		const int32_t needed = run == 1 ? 2 : run + 2;
		if (r_written + needed > p_out_size) {
			return false;
		}
		if (run == 1) {
			r_out[r_written++] = LITERAL_ONE;
		} else {
			r_out[r_written++] = LITERAL_RUN;
			r_out[r_written++] = uint8_t(run - 1);
		}
		memcpy(r_out + r_written, p_literals, size_t(run));
		r_written += run;
		p_literals += run;
		p_count -= run;
	}
	return true;
}

// The compressed length, or p_out_size + 1 when the result does not fit.
int32_t smaz_compress(const uint8_t *p_in, int32_t p_in_size, uint8_t *r_out, int32_t p_out_size) {
	const CodebookIndex &index = codebook_index();
	int32_t written = 0;
	int32_t literal_start = 0;
	int32_t literal_count = 0;
	int32_t pos = 0;
	while (pos < p_in_size) {
		int32_t match = -1;
		for (const uint8_t code : index.by_first_byte[p_in[pos]]) {
			const int32_t length = index.lengths[code];
			if (length <= p_in_size - pos && memcmp(CODEBOOK[code], p_in + pos, size_t(length)) == 0) {
				match = code;
				break;
			}
		}
		if (match == -1) {
			if (literal_count == 0) {
				literal_start = pos;
			}
			literal_count++;
			pos++;
			continue;
		}
		if (!flush_literals(p_in + literal_start, literal_count, r_out, p_out_size, written)) {
			return p_out_size + 1;
		}
		literal_count = 0;
		if (written + 1 > p_out_size) {
			return p_out_size + 1;
		}
		r_out[written++] = uint8_t(match);
		pos += index.lengths[match];
	}
	if (!flush_literals(p_in + literal_start, literal_count, r_out, p_out_size, written)) {
		return p_out_size + 1;
	}
	return written;
}

// Decodes at most p_out_size bytes; a truncated or damaged input stops early.
int32_t smaz_decompress(const uint8_t *p_in, int32_t p_in_size, uint8_t *r_out, int32_t p_out_size) {
	const CodebookIndex &index = codebook_index();
	int32_t written = 0;
	int32_t pos = 0;
	while (pos < p_in_size && written < p_out_size) {
		const int32_t code = p_in[pos++];
		const uint8_t *bytes = nullptr;
		int32_t length = 0;
		if (code == LITERAL_ONE) {
			if (pos >= p_in_size) {
				break;
			}
			bytes = p_in + pos;
			length = 1;
		} else if (code == LITERAL_RUN) {
			if (pos >= p_in_size) {
				break;
			}
			length = int32_t(p_in[pos++]) + 1;
			if (length > p_in_size - pos) {
				length = p_in_size - pos;
			}
			bytes = p_in + pos;
		} else if (code < CODEBOOK_SIZE) {
			bytes = reinterpret_cast<const uint8_t *>(CODEBOOK[code]);
			length = index.lengths[code];
		} else {
			break; // A code the codebook does not have: damaged data.
		}
		if (code == LITERAL_ONE || code == LITERAL_RUN) {
			pos += length;
		}
		if (length > p_out_size - written) {
			length = p_out_size - written;
		}
		memcpy(r_out + written, bytes, size_t(length));
		written += length;
	}
	return written;
}

// Record words per message, and the count and seed words before them.
constexpr int32_t ITEM_WORDS = 4;
constexpr int32_t RECORD_HEADER_WORDS = 2;

} // namespace

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const char *p_text) {
	uint32_t h = p_seed == 0 ? 0x01000193 : p_seed;
	while (*p_text != 0) {
		h = (h * 0x01000193) ^ uint32_t(uint8_t(*p_text));
		p_text++;
	}
	return h;
}

bool OptimizedTranslation::generate(const Ref<Translation> &p_from) {
	ERR_FAIL_COND_V(p_from.is_null(), false);

	List<StringName> identifiers;
	p_from->get_message_list(&identifiers);

	struct Message {
		StringName source;
		CharString source_utf8;
		Vector<uint8_t> stored;
		int32_t uncompressed_size = 0;
		int32_t offset = 0;
	};
	LocalVector<Message> messages;
	for (const StringName &identifier : identifiers) {
		const String text = identifier;
		const int separator = text.find_char(Translation::CONTEXT_SEPARATOR);
		if (separator != -1) {
			WARN_PRINT(vformat("OptimizedTranslation does not support context, ignoring message '%s' with context '%s'.", text.substr(separator + 1), text.substr(0, separator)));
			continue;
		}
		Message message;
		message.source = identifier;
		messages.push_back(message);
	}

	const uint32_t size = Math::larger_prime(messages.size());
	LocalVector<LocalVector<uint32_t>> buckets;
	buckets.resize(size);

	int32_t total_stored = 0;
	for (uint32_t k = 0; k < messages.size(); k++) {
		Message &message = messages[k];
		message.source_utf8 = String(message.source).utf8();
		buckets[hash(0, message.source_utf8.get_data()) % size].push_back(k);

		const CharString translated = String(p_from->get_message(message.source, StringName())).utf8();
		const int32_t count = translated.length() == 0 ? 0 : int32_t(translated.length()) + 1;
		if (count == 0) {
			message.stored.push_back(0);
			message.uncompressed_size = 1;
		} else {
			const uint8_t *source_bytes = reinterpret_cast<const uint8_t *>(translated.get_data());
			Vector<uint8_t> compressed;
			compressed.resize(count);
			const int32_t compressed_size = smaz_compress(source_bytes, count, compressed.ptrw(), count);
			if (compressed_size < count) {
				compressed.resize(compressed_size);
				message.stored = compressed;
			} else {
				message.stored.resize(count);
				memcpy(message.stored.ptrw(), source_bytes, size_t(count));
			}
			message.uncompressed_size = count;
		}
		message.offset = total_stored;
		total_stored += message.stored.size();
	}

	// Find for each bucket the smallest seed under which its keys differ.
	LocalVector<uint32_t> seeds;
	seeds.resize(size);
	int32_t bucket_table_size = 0;
	for (uint32_t i = 0; i < size; i++) {
		const LocalVector<uint32_t> &bucket = buckets[i];
		seeds[i] = 0;
		if (bucket.is_empty()) {
			continue;
		}
		uint32_t seed = 1;
		while (true) {
			bool distinct = true;
			for (uint32_t a = 0; a < bucket.size() && distinct; a++) {
				const uint32_t key = hash(seed, messages[bucket[a]].source_utf8.get_data());
				for (uint32_t b = 0; b < a; b++) {
					if (hash(seed, messages[bucket[b]].source_utf8.get_data()) == key) {
						distinct = false;
						break;
					}
				}
			}
			if (distinct) {
				break;
			}
			seed++;
		}
		seeds[i] = seed;
		bucket_table_size += RECORD_HEADER_WORDS + ITEM_WORDS * int32_t(bucket.size());
	}

	ERR_FAIL_COND_V(bucket_table_size == 0, false);

	hash_table.resize(int32_t(size));
	bucket_table.resize(bucket_table_size);
	int32_t *hash_words = hash_table.ptrw();
	int32_t *bucket_words = bucket_table.ptrw();
	int32_t write_pos = 0;
	for (uint32_t i = 0; i < size; i++) {
		const LocalVector<uint32_t> &bucket = buckets[i];
		if (bucket.is_empty()) {
			hash_words[i] = -1;
			continue;
		}
		hash_words[i] = write_pos;
		bucket_words[write_pos++] = int32_t(bucket.size());
		bucket_words[write_pos++] = int32_t(seeds[i]);
		for (const uint32_t k : bucket) {
			const Message &message = messages[k];
			bucket_words[write_pos++] = int32_t(hash(seeds[i], message.source_utf8.get_data()));
			bucket_words[write_pos++] = message.offset;
			bucket_words[write_pos++] = int32_t(message.stored.size());
			bucket_words[write_pos++] = message.uncompressed_size;
		}
	}

	strings.resize(total_stored);
	uint8_t *string_bytes = strings.ptrw();
	for (const Message &message : messages) {
		memcpy(string_bytes + message.offset, message.stored.ptr(), size_t(message.stored.size()));
	}

	set_locale(p_from->get_locale());
	return true;
}

bool OptimizedTranslation::_decode_item(int32_t p_record, int32_t p_item, String &r_text) const {
	const int32_t word = p_record + RECORD_HEADER_WORDS + ITEM_WORDS * p_item;
	if (word < 0 || word > bucket_table.size() - ITEM_WORDS) {
		return false;
	}
	const int64_t offset = bucket_table[word + 1];
	const int64_t stored_size = bucket_table[word + 2];
	const int64_t uncompressed_size = bucket_table[word + 3];
	if (offset < 0 || stored_size < 0 || uncompressed_size < 0 || offset + stored_size > strings.size()) {
		return false;
	}
	const uint8_t *stored = strings.ptr() + offset;

	r_text = String();
	if (stored_size == uncompressed_size) {
		// Stops at the zero byte, or at the end of the stored bytes if it is missing.
		int64_t length = 0;
		while (length < stored_size && stored[length] != 0) {
			length++;
		}
		r_text.append_utf8(reinterpret_cast<const char *>(stored), length);
		return true;
	}

	Vector<uint8_t> buffer;
	buffer.resize(int32_t(uncompressed_size) + 1);
	uint8_t *out = buffer.ptrw();
	memset(out, 0, size_t(buffer.size()));
	smaz_decompress(stored, int32_t(stored_size), out, int32_t(uncompressed_size));
	r_text.append_utf8(reinterpret_cast<const char *>(out));
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	(void)p_context;
	const int32_t table_size = hash_table.size();
	if (table_size == 0) {
		return StringName();
	}

	const CharString source = String(p_src_text).utf8();
	const uint32_t h = hash(0, source.get_data());
	const int32_t record = hash_table[int32_t(h % uint32_t(table_size))];
	if (record < 0 || record > bucket_table.size() - RECORD_HEADER_WORDS) {
		return StringName();
	}

	const int32_t count = bucket_table[record];
	const uint32_t seed = uint32_t(bucket_table[record + 1]);
	const uint32_t key = hash(seed, source.get_data());
	for (int32_t j = 0; j < count; j++) {
		const int32_t word = record + RECORD_HEADER_WORDS + ITEM_WORDS * j;
		if (word > bucket_table.size() - ITEM_WORDS) {
			return StringName();
		}
		if (uint32_t(bucket_table[word]) != key) {
			continue;
		}
		String text;
		if (!_decode_item(record, j, text)) {
			return StringName();
		}
		return StringName(text);
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context) const {
	(void)p_plural_text;
	(void)p_n;
	return get_message(p_src_text, p_context);
}

PackedStringArray OptimizedTranslation::_get_message_list() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return PackedStringArray();
}

void OptimizedTranslation::get_message_list(List<StringName> *r_messages) const {
	(void)r_messages;
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
}

int32_t OptimizedTranslation::get_message_count() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return 0;
}

PackedStringArray OptimizedTranslation::get_translated_message_list() const {
	PackedStringArray result;
	for (const int32_t record : hash_table) {
		if (record < 0 || record > bucket_table.size() - RECORD_HEADER_WORDS) {
			continue;
		}
		const int32_t count = bucket_table[record];
		for (int32_t j = 0; j < count; j++) {
			String text;
			if (!_decode_item(record, j, text)) {
				break;
			}
			result.push_back(text);
		}
	}
	return result;
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
	} else if (name == "bucket_table") {
		bucket_table = p_value;
	} else if (name == "strings") {
		strings = p_value;
	} else if (name == "load_from") {
		const Ref<Translation> from = p_value;
		generate(from);
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_generate_bind_compat(const Ref<Translation> &p_from) {
	generate(p_from);
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate", "from"), &OptimizedTranslation::generate);
}

void OptimizedTranslation::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("generate", "from"), &OptimizedTranslation::_generate_bind_compat);
}
