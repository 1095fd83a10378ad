#pragma once

// StreamPeer: the abstract two-way byte stream. Five raw byte operations are
// supplied by each transport; on top of them this class offers typed values
// in a selectable byte order, length-prefixed strings and length-prefixed
// encoded Variants. StreamPeerBuffer keeps the stream in memory, and
// StreamPeerExtension lets a script or an extension class be the transport.

#include "core/error/error_list.h"
#include "core/object/method_bind_virtual.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <cstdint>

class CharString;
class String;
class Variant;

class StreamPeer : public RefCounted {
	ZVCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

	// Script-facing forms of the data operations, with arrays in and out.
	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int32_t p_bytes);
	Array _get_partial_data(int32_t p_bytes);

	// Writes p_size bytes of a little-endian value, reversed when big-endian.
	void _put_ordered(uint8_t *p_bytes, int p_size);
	// Reads p_size bytes into a little-endian buffer (zeroed first).
	void _get_ordered(uint8_t *r_bytes, int p_size);

protected:
	static void _bind_methods();

	// Reads exactly p_bytes (not negative) into r_buffer, growing it only as
	// data arrives, so a length a peer claims costs no memory up front.
	Error _get_data_growing(Vector<uint8_t> &r_buffer, int32_t p_bytes);
	// Writes the bytes after their 32-bit count.
	void _put_counted(const CharString &p_bytes);
	// Reads a string of p_bytes bytes (a 32-bit count first when negative):
	// UTF-8, or Latin-1 up to the first zero byte.
	String _get_counted_string(int32_t p_bytes, bool p_utf8);

public:
	// Sends all p_bytes bytes or fails.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Sends what can go now; r_sent gets the count.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Fills all p_bytes bytes or fails.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Reads what is there now (possibly nothing); r_received gets the count.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	// Typed writes: the transport's error is not passed on.
	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	// Truncates to half precision (no rounding).
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	// Latin-1/ASCII text after a u32 byte count; others become spaces.
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	// A 32-bit length in the stream's byte order, then the encoded value.
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	// Typed reads: a short read yields 0 in the missing high bytes.
	uint8_t get_u8();
	int8_t get_8();
	uint16_t get_u16();
	int16_t get_16();
	uint32_t get_u32();
	int32_t get_32();
	uint64_t get_u64();
	int64_t get_64();
	float get_half();
	float get_float();
	double get_double();
	// With p_bytes negative the length prefix is read first.
	String get_string(int32_t p_bytes = -1);
	String get_utf8_string(int32_t p_bytes = -1);
	Variant get_var(bool p_allow_objects = false);

	// Half-precision bit conversions used by put_half and get_half.
	static uint16_t float_to_half_truncated(float p_value);
	static float half_to_float(uint16_t p_half);

	StreamPeer() {}
};

class StreamPeerBuffer : public StreamPeer {
	ZVCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	// May lie beyond the end after resize.
	int32_t pointer = 0;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	void seek(int32_t p_pos);
	int32_t get_size() const;
	int32_t get_position() const;
	// Leaves the position where it is, even past the new end.
	void resize(int32_t p_size);

	void set_data_array(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data_array() const;

	void clear();

	// Shares the bytes; position 0 and little-endian.
	Ref<StreamPeerBuffer> duplicate() const;

	StreamPeerBuffer() {}
};

class StreamPeerExtension : public StreamPeer {
	ZVCLASS(StreamPeerExtension, StreamPeer);

	// Per-object caches of the extension lookups, one per hook.
	mutable void *_zvvirtual__get_data = nullptr;
	mutable void *_zvvirtual__get_partial_data = nullptr;
	mutable void *_zvvirtual__put_data = nullptr;
	mutable void *_zvvirtual__put_partial_data = nullptr;
	mutable void *_zvvirtual__get_available_bytes = nullptr;

	ZVVIRTUAL_DESCRIBE(_get_data, VIRTUAL_FLAGS_NONE, Error, uint8_t *, int32_t, int32_t *)
	ZVVIRTUAL_DESCRIBE(_get_partial_data, VIRTUAL_FLAGS_NONE, Error, uint8_t *, int32_t, int32_t *)
	ZVVIRTUAL_DESCRIBE(_put_data, VIRTUAL_FLAGS_NONE, Error, const uint8_t *, int32_t, int32_t *)
	ZVVIRTUAL_DESCRIBE(_put_partial_data, VIRTUAL_FLAGS_NONE, Error, const uint8_t *, int32_t, int32_t *)
	ZVVIRTUAL_DESCRIBE(_get_available_bytes, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, int32_t)

	// Runs one data hook; false when neither a script nor the extension has it.
	bool _call_data_hook(const char *p_name, void **p_cell, MethodInfo (*p_describe)(), uint8_t *p_buffer, int p_bytes, int32_t *r_count, Error &r_err) const;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerExtension() {}
};
