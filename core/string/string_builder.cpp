#include "core/string/string_builder.h"

#include <cstring>

StringChunkBuilder &StringChunkBuilder::append(const String &p_string) {
	if (p_string.is_empty()) {
		return *this;
	}
	strings.push_back(p_string);
	append_order.push_back(-1);
	total_length += uint32_t(p_string.length());
	return *this;
}

StringChunkBuilder &StringChunkBuilder::append(const char *p_cstring) {
	const int32_t len = int32_t(strlen(p_cstring));
	c_strings.push_back(p_cstring);
	append_order.push_back(len);
	total_length += uint32_t(len);
	return *this;
}

String StringChunkBuilder::as_string() const {
	if (total_length == 0) {
		return String();
	}

	String result;
	result.resize(int64_t(total_length) + 1);
	char32_t *buffer = result.ptrw();

	uint32_t written = 0;
	uint32_t string_index = 0;
	uint32_t c_string_index = 0;
	for (const int32_t entry : append_order) {
		if (entry == -1) {
			const String &piece = strings[string_index++];
			const int64_t piece_len = piece.length();
			memcpy(buffer + written, piece.get_data(), size_t(piece_len) * sizeof(char32_t));
			written += uint32_t(piece_len);
		} else {
			const char *piece = c_strings[c_string_index++];
			for (int32_t i = 0; i < entry; i++) {
				buffer[written + i] = char32_t(uint8_t(piece[i]));
			}
			written += uint32_t(entry);
		}
	}
	buffer[written] = 0;
	return result;
}
