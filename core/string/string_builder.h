#pragma once

// StringChunkBuilder collects many pieces of text and joins them into one
// String with a single allocation. A String piece is kept as a shared
// reference; a C string piece is kept only as a pointer, so its text must
// stay valid and unchanged until the builder is last joined. C strings are
// Latin-1: each byte becomes the code point of the same value.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class StringChunkBuilder {
	// Total length of everything appended; callers keep it below 2^32 - 1.
	uint32_t total_length = 0;
	LocalVector<String> strings;
	LocalVector<const char *> c_strings;
	// One entry per piece in append order: -1 for the next String piece,
	// otherwise the byte length of the next C string piece.
	LocalVector<int32_t> append_order;

public:
	// An empty String adds nothing.
	StringChunkBuilder &append(const String &p_string);
	// p_cstring must not be null. An empty C string still adds an entry.
	StringChunkBuilder &append(const char *p_cstring);

	// Everything appended so far, in order. The builder is unchanged.
	String as_string() const;

	StringChunkBuilder() = default;
	// Copies no text: String pieces are shared and C string pieces are the
	// same pointers, so the copy relies on the same C strings as the source.
	StringChunkBuilder(const StringChunkBuilder &p_other) = default;
	StringChunkBuilder &operator=(const StringChunkBuilder &p_other) = default;
	StringChunkBuilder(StringChunkBuilder &&p_other) = default;
	StringChunkBuilder &operator=(StringChunkBuilder &&p_other) = default;
	// Drops the references to String pieces; C string pieces are not touched.
	~StringChunkBuilder() = default;
};
