#pragma once

// The binary form of a Variant: a compact, self-describing byte sequence
// that peers, files and scripts exchange (encode_variant / decode_variant),
// the little-endian number helpers it is built from, and EncodedObjectAsID,
// the value an object sent by identifier decodes to.
//
// The format is an external interface: every number is little-endian and
// every value is a whole number of 4-byte words, whatever the host.

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/object/ref_counted.h"

#include <cstdint>
#include <cstring>

class Variant;

// Writers return the number of bytes written; readers take at least that
// many readable bytes. Byte by byte, so no alignment is needed.
static inline unsigned int encode_uint16(uint16_t p_value, uint8_t *p_arr) {
	p_arr[0] = uint8_t(p_value & 0xFF);
	p_arr[1] = uint8_t(p_value >> 8);
	return sizeof(uint16_t);
}

static inline unsigned int encode_uint32(uint32_t p_value, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		p_arr[i] = uint8_t((p_value >> (8 * i)) & 0xFF);
	}
	return sizeof(uint32_t);
}

static inline unsigned int encode_uint64(uint64_t p_value, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		p_arr[i] = uint8_t((p_value >> (8 * i)) & 0xFF);
	}
	return sizeof(uint64_t);
}

static inline uint16_t decode_uint16(const uint8_t *p_arr) {
	return uint16_t(uint16_t(p_arr[0]) | (uint16_t(p_arr[1]) << 8));
}

static inline uint32_t decode_uint32(const uint8_t *p_arr) {
	uint32_t value = 0;
	for (int i = 3; i >= 0; i--) {
		value = (value << 8) | uint32_t(p_arr[i]);
	}
	return value;
}

static inline uint64_t decode_uint64(const uint8_t *p_arr) {
	uint64_t value = 0;
	for (int i = 7; i >= 0; i--) {
		value = (value << 8) | uint64_t(p_arr[i]);
	}
	return value;
}

// The IEEE 754 bits travel as the integer of the same width, so NaN
// payloads and signed zeros pass unchanged.
static inline unsigned int encode_float(float p_value, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return encode_uint32(bits, p_arr);
}

static inline unsigned int encode_double(double p_value, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return encode_uint64(bits, p_arr);
}

static inline float decode_float(const uint8_t *p_arr) {
	const uint32_t bits = decode_uint32(p_arr);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

static inline double decode_double(const uint8_t *p_arr) {
	const uint64_t bits = decode_uint64(p_arr);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// Stands for an object that was sent by identifier: it only carries the
// identifier to the receiving side and refers to nothing on its own.
class EncodedObjectAsID : public RefCounted {
	ZVCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }

	EncodedObjectAsID() {}
};

// Encodes p_variant. With r_buffer null nothing is written and r_len is set
// to the exact length a call with a buffer writes; callers size the buffer
// with that pass, as the buffer's size is not checked. p_full_objects sends
// objects as class name plus stored properties (and typed containers'
// scripts by path); otherwise objects go by identifier. Callers pass depth 0.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);

// Decodes one value from at most p_len bytes; r_len (optional) receives the
// bytes it occupied. Never reads past p_len. Without p_allow_objects objects
// in full are refused and nothing is instantiated or loaded. On failure
// r_variant is left as it was.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
