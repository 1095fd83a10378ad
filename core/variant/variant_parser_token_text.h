#pragma once

// The text of one token while it is read: used by the token reader and the
// tag and assignment readers of the text syntax only.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>

// Gathers the text of one token: up to 63 code points without allocating,
// then on the heap, growing to powers of two.
class TokenTextBuffer {
	static constexpr int64_t STACK_SIZE = 64;

	char32_t stack_buffer[STACK_SIZE];
	LocalVector<char32_t> heap_buffer;
	int64_t len = 0;
	bool on_heap = false;

public:
	void push_back(char32_t p_char) {
		if (!on_heap) {
			if (len + 1 < STACK_SIZE) {
				stack_buffer[len++] = p_char;
				return;
			}
			heap_buffer.resize(uint32_t(next_power_of_2(uint64_t(len + 2))));
			memcpy(heap_buffer.ptr(), stack_buffer, size_t(len) * sizeof(char32_t));
			on_heap = true;
		}
		if (len + 1 >= int64_t(heap_buffer.size())) {
			heap_buffer.resize(uint32_t(next_power_of_2(uint64_t(len + 2))));
		}
		heap_buffer[uint32_t(len++)] = p_char;
	}

	void append(const String &p_text) {
		for (int64_t i = 0; i < p_text.length(); i++) {
			push_back(p_text[i]);
		}
	}

	// Keeps the storage for the next text.
	void clear() { len = 0; }

	int64_t length() const { return len; }
	// The text followed by a 0; one slot is always kept free for it.
	const char32_t *terminated() {
		char32_t *data = on_heap ? heap_buffer.ptr() : stack_buffer;
		data[len] = 0;
		return data;
	}
	const char32_t *ptr() const { return on_heap ? heap_buffer.ptr() : stack_buffer; }

	String as_string() const {
		String text;
		if (len) {
			text.append_unchecked(ptr(), len);
		}
		return text;
	}
};
