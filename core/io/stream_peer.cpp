#include "core/io/stream_peer.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/io/marshalls.h"
#include "core/io/peer_data_hook.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/zvvirtual.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstring>

// A length read from a peer is only trusted as far as bytes really arrive:
// buffers grow by at most this much per read.
static constexpr int32_t STREAM_READ_CHUNK = 64 * 1024;

// --- Script-facing data operations ---

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = int(p_data.size());
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array ret;
	const int len = int(p_data.size());
	if (len == 0) {
		ret.push_back(int64_t(OK));
		ret.push_back(int64_t(0));
		return ret;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	if (err != OK) {
		sent = 0;
	}
	ret.push_back(int64_t(err));
	ret.push_back(int64_t(sent));
	return ret;
}

Array StreamPeer::_get_data(int32_t p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	// A negative count fails inside the vector, which reports it.
	data.resize(p_bytes);
	if (data.size() != p_bytes) {
		ret.push_back(int64_t(ERR_OUT_OF_MEMORY));
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	const Error err = get_data(data.ptrw(), p_bytes);
	ret.push_back(int64_t(err));
	ret.push_back(data);
	return ret;
}

Array StreamPeer::_get_partial_data(int32_t p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	data.resize(p_bytes);
	if (data.size() != p_bytes) {
		ret.push_back(int64_t(ERR_OUT_OF_MEMORY));
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		ret.push_back(int64_t(err));
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	if (received != int(data.size())) {
		data.resize(received);
	}
	ret.push_back(int64_t(OK));
	ret.push_back(data);
	return ret;
}

// --- Typed values ---

// Reverses p_size bytes in place, turning little-endian into big-endian and
// back.
static void _reverse_bytes(uint8_t *p_bytes, int p_size) {
	for (int i = 0; i < p_size / 2; i++) {
		const uint8_t tmp = p_bytes[i];
		p_bytes[i] = p_bytes[p_size - 1 - i];
		p_bytes[p_size - 1 - i] = tmp;
	}
}

void StreamPeer::_put_ordered(uint8_t *p_bytes, int p_size) {
	if (big_endian) {
		_reverse_bytes(p_bytes, p_size);
	}
	put_data(p_bytes, p_size);
}

void StreamPeer::_get_ordered(uint8_t *r_bytes, int p_size) {
	memset(r_bytes, 0, size_t(p_size));
	get_data(r_bytes, p_size);
	if (big_endian) {
		_reverse_bytes(r_bytes, p_size);
	}
}

void StreamPeer::put_8(int8_t p_val) {
	put_u8(uint8_t(p_val));
}

void StreamPeer::put_u8(uint8_t p_val) {
	put_data(&p_val, 1);
}

void StreamPeer::put_16(int16_t p_val) {
	put_u16(uint16_t(p_val));
}

void StreamPeer::put_u16(uint16_t p_val) {
	uint8_t buf[2];
	encode_uint16(p_val, buf);
	_put_ordered(buf, 2);
}

void StreamPeer::put_32(int32_t p_val) {
	put_u32(uint32_t(p_val));
}

void StreamPeer::put_u32(uint32_t p_val) {
	uint8_t buf[4];
	encode_uint32(p_val, buf);
	_put_ordered(buf, 4);
}

void StreamPeer::put_64(int64_t p_val) {
	put_u64(uint64_t(p_val));
}

void StreamPeer::put_u64(uint64_t p_val) {
	uint8_t buf[8];
	encode_uint64(p_val, buf);
	_put_ordered(buf, 8);
}

uint16_t StreamPeer::float_to_half_truncated(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t fraction = bits & 0x7FFFFF;
	if (exponent >= 143) {
		if (exponent == 255 && fraction != 0) {
			return uint16_t(sign | 0x7C00 | 0x3FF);
		}
		return uint16_t(sign | 0x7C00);
	}
	if (exponent <= 112) {
		// Half-precision subnormals are not produced: they flush to +0.
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (fraction >> 13));
}

float StreamPeer::half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t fraction = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 0) {
		if (fraction == 0) {
			bits = sign;
		} else {
			// Subnormal: shift until the implicit bit appears.
			exponent = 127 - 15 + 1;
			while ((fraction & 0x400) == 0) {
				fraction <<= 1;
				exponent--;
			}
			fraction &= 0x3FF;
			bits = sign | (exponent << 23) | (fraction << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7F800000 | (fraction << 13);
	} else {
		bits = sign | ((exponent + 127 - 15) << 23) | (fraction << 13);
	}
	float result;
	memcpy(&result, &bits, sizeof(result));
	return result;
}

void StreamPeer::put_half(float p_val) {
	put_u16(float_to_half_truncated(p_val));
}

void StreamPeer::put_float(float p_val) {
	uint8_t buf[4];
	encode_float(p_val, buf);
	_put_ordered(buf, 4);
}

void StreamPeer::put_double(double p_val) {
	uint8_t buf[8];
	encode_double(p_val, buf);
	_put_ordered(buf, 8);
}

void StreamPeer::_put_counted(const CharString &p_bytes) {
	put_u32(uint32_t(p_bytes.length()));
	put_data(reinterpret_cast<const uint8_t *>(p_bytes.get_data()), int(p_bytes.length()));
}

void StreamPeer::put_string(const String &p_string) {
	_put_counted(p_string.ascii());
}

void StreamPeer::put_utf8_string(const String &p_string) {
	_put_counted(p_string.utf8());
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	Vector<uint8_t> buf;
	encode_variant(p_variant, nullptr, len, p_full_objects);
	buf.resize(len);
	put_32(len);
	encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	put_data(buf.ptr(), int(buf.size()));
}

uint8_t StreamPeer::get_u8() {
	uint8_t buf[1] = {};
	get_data(buf, 1);
	return buf[0];
}

int8_t StreamPeer::get_8() {
	return int8_t(get_u8());
}

uint16_t StreamPeer::get_u16() {
	uint8_t buf[2];
	_get_ordered(buf, 2);
	return decode_uint16(buf);
}

int16_t StreamPeer::get_16() {
	return int16_t(get_u16());
}

uint32_t StreamPeer::get_u32() {
	uint8_t buf[4];
	_get_ordered(buf, 4);
	return decode_uint32(buf);
}

int32_t StreamPeer::get_32() {
	return int32_t(get_u32());
}

uint64_t StreamPeer::get_u64() {
	uint8_t buf[8];
	_get_ordered(buf, 8);
	return decode_uint64(buf);
}

int64_t StreamPeer::get_64() {
	return int64_t(get_u64());
}

float StreamPeer::get_half() {
	return half_to_float(get_u16());
}

float StreamPeer::get_float() {
	uint8_t buf[4];
	_get_ordered(buf, 4);
	return decode_float(buf);
}

double StreamPeer::get_double() {
	uint8_t buf[8];
	_get_ordered(buf, 8);
	return decode_double(buf);
}

Error StreamPeer::_get_data_growing(Vector<uint8_t> &r_buffer, int32_t p_bytes) {
	int32_t done = 0;
	while (done < p_bytes) {
		const int32_t step = MIN(p_bytes - done, STREAM_READ_CHUNK);
		const Error grow_err = r_buffer.resize(int64_t(done) + step);
		if (grow_err != OK) {
			return grow_err;
		}
		const Error err = get_data(r_buffer.ptrw() + done, step);
		if (err != OK) {
			return err;
		}
		done += step;
	}
	return r_buffer.resize(p_bytes);
}

String StreamPeer::_get_counted_string(int32_t p_bytes, bool p_utf8) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());
	if (p_bytes == 0) {
		return String();
	}

	Vector<uint8_t> buf;
	Error err = _get_data_growing(buf, p_bytes);
	ERR_FAIL_COND_V(err != OK, String());

	String ret;
	if (p_utf8) {
		ret.append_utf8(reinterpret_cast<const char *>(buf.ptr()), p_bytes);
		return ret;
	}
	int32_t len = 0;
	const uint8_t *src = buf.ptr();
	while (len < p_bytes && src[len] != 0) {
		len++;
	}
	ret.append_latin1(reinterpret_cast<const char *>(src), len);
	return ret;
}

String StreamPeer::get_string(int32_t p_bytes) {
	return _get_counted_string(p_bytes, false);
}

String StreamPeer::get_utf8_string(int32_t p_bytes) {
	return _get_counted_string(p_bytes, true);
}

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int32_t len = get_32();
	Vector<uint8_t> var;
	Error err;
	if (len < 0) {
		// The vector refuses the size with its own report.
		err = var.resize(len);
	} else {
		err = _get_data_growing(var, len);
	}
	ERR_FAIL_COND_V(err != OK, Variant());

	Variant ret;
	err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return ret;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(D_METHOD("put_partial_data", "data"), &StreamPeer::_put_partial_data);

	ClassDB::bind_method(D_METHOD("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(D_METHOD("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);

	ClassDB::bind_method(D_METHOD("get_available_bytes"), &StreamPeer::get_available_bytes);

	ClassDB::bind_method(D_METHOD("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(D_METHOD("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(D_METHOD("put_8", "value"), &StreamPeer::put_8);
	ClassDB::bind_method(D_METHOD("put_u8", "value"), &StreamPeer::put_u8);
	ClassDB::bind_method(D_METHOD("put_16", "value"), &StreamPeer::put_16);
	ClassDB::bind_method(D_METHOD("put_u16", "value"), &StreamPeer::put_u16);
	ClassDB::bind_method(D_METHOD("put_32", "value"), &StreamPeer::put_32);
	ClassDB::bind_method(D_METHOD("put_u32", "value"), &StreamPeer::put_u32);
	ClassDB::bind_method(D_METHOD("put_64", "value"), &StreamPeer::put_64);
	ClassDB::bind_method(D_METHOD("put_u64", "value"), &StreamPeer::put_u64);
	ClassDB::bind_method(D_METHOD("put_half", "value"), &StreamPeer::put_half);
	ClassDB::bind_method(D_METHOD("put_float", "value"), &StreamPeer::put_float);
	ClassDB::bind_method(D_METHOD("put_double", "value"), &StreamPeer::put_double);
	ClassDB::bind_method(D_METHOD("put_string", "value"), &StreamPeer::put_string);
	ClassDB::bind_method(D_METHOD("put_utf8_string", "value"), &StreamPeer::put_utf8_string);
	ClassDB::bind_method(D_METHOD("put_var", "value", "full_objects"), &StreamPeer::put_var, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_8"), &StreamPeer::get_8);
	ClassDB::bind_method(D_METHOD("get_u8"), &StreamPeer::get_u8);
	ClassDB::bind_method(D_METHOD("get_16"), &StreamPeer::get_16);
	ClassDB::bind_method(D_METHOD("get_u16"), &StreamPeer::get_u16);
	ClassDB::bind_method(D_METHOD("get_32"), &StreamPeer::get_32);
	ClassDB::bind_method(D_METHOD("get_u32"), &StreamPeer::get_u32);
	ClassDB::bind_method(D_METHOD("get_64"), &StreamPeer::get_64);
	ClassDB::bind_method(D_METHOD("get_u64"), &StreamPeer::get_u64);
	ClassDB::bind_method(D_METHOD("get_half"), &StreamPeer::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &StreamPeer::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &StreamPeer::get_double);
	ClassDB::bind_method(D_METHOD("get_string", "bytes"), &StreamPeer::get_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_utf8_string", "bytes"), &StreamPeer::get_utf8_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &StreamPeer::get_var, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

// --- StreamPeerBuffer ---

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	if (p_bytes <= 0 || p_data == nullptr) {
		return OK;
	}
	const int64_t end = int64_t(pointer) + p_bytes;
	if (end > data.size()) {
		// The position is never negative (seek refuses that), so end > 0.
		if (data.resize(end) != OK) {
			return OK;
		}
	}
	memcpy(data.ptrw() + pointer, p_data, size_t(p_bytes));
	pointer += p_bytes;
	return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = p_bytes;
	return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	get_partial_data(p_buffer, p_bytes, received);
	if (received != p_bytes) {
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (p_bytes == 0) {
		r_received = 0;
		return OK;
	}
	const int64_t left = int64_t(data.size()) - pointer;
	if (left < p_bytes) {
		p_bytes = int(left);
	}
	if (p_bytes < 1) {
		r_received = 0;
		return OK;
	}
	memcpy(p_buffer, data.ptr() + pointer, size_t(p_bytes));
	pointer += p_bytes;
	r_received = p_bytes;
	return OK;
}

int StreamPeerBuffer::get_available_bytes() const {
	return int(data.size() - pointer);
}

void StreamPeerBuffer::seek(int32_t p_pos) {
	ERR_FAIL_COND(p_pos < 0);
	ERR_FAIL_COND(p_pos > data.size());
	pointer = p_pos;
}

int32_t StreamPeerBuffer::get_size() const {
	return int32_t(data.size());
}

int32_t StreamPeerBuffer::get_position() const {
	return pointer;
}

void StreamPeerBuffer::resize(int32_t p_size) {
	data.resize(p_size);
}

void StreamPeerBuffer::set_data_array(const Vector<uint8_t> &p_data) {
	data = p_data;
	pointer = 0;
}

Vector<uint8_t> StreamPeerBuffer::get_data_array() const {
	return data;
}

void StreamPeerBuffer::clear() {
	data.clear();
	pointer = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
	Ref<StreamPeerBuffer> spb;
	spb.instantiate();
	spb->data = data;
	return spb;
}

void StreamPeerBuffer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("seek", "position"), &StreamPeerBuffer::seek);
	ClassDB::bind_method(D_METHOD("get_size"), &StreamPeerBuffer::get_size);
	ClassDB::bind_method(D_METHOD("get_position"), &StreamPeerBuffer::get_position);
	ClassDB::bind_method(D_METHOD("resize", "size"), &StreamPeerBuffer::resize);
	ClassDB::bind_method(D_METHOD("set_data_array", "data"), &StreamPeerBuffer::set_data_array);
	ClassDB::bind_method(D_METHOD("get_data_array"), &StreamPeerBuffer::get_data_array);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerBuffer::clear);
	ClassDB::bind_method(D_METHOD("duplicate"), &StreamPeerBuffer::duplicate);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}

// --- StreamPeerExtension ---

// One flag per data operation: each warning is printed once per process.
static bool sp_ext_warned_get_data = false;
static bool sp_ext_warned_get_partial_data = false;
static bool sp_ext_warned_put_data = false;
static bool sp_ext_warned_put_partial_data = false;
static bool sp_ext_reported_available = false;

bool StreamPeerExtension::_call_data_hook(const char *p_name, void **p_cell, MethodInfo (*p_describe)(), uint8_t *p_buffer, int p_bytes, int32_t *r_count, Error &r_err) const {
	const StringName name(p_name);
	uint8_t *buffer_slot = p_buffer;
	int64_t bytes_slot = p_bytes;
	int32_t *count_slot = r_count;
	const void *slot_ptrs[3] = { &buffer_slot, &bytes_slot, &count_slot };
	const int64_t script_args[3] = { int64_t(uintptr_t(p_buffer)), int64_t(p_bytes), int64_t(uintptr_t(r_count)) };
	return call_peer_data_hook<3>(this, name, p_cell, p_describe, script_args, slot_ptrs, r_err);
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	int32_t received = 0;
	Error err = FAILED;
	if (_call_data_hook("_get_data", &_zvvirtual__get_data, &_zvvirtual__get_data_describe, p_buffer, p_bytes, &received, err)) {
		return err;
	}
	if (!sp_ext_warned_get_data) {
		sp_ext_warned_get_data = true;
		WARN_PRINT("StreamPeerExtension::_get_data is unimplemented!");
	}
	return FAILED;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	int32_t received = r_received;
	Error err = FAILED;
	if (_call_data_hook("_get_partial_data", &_zvvirtual__get_partial_data, &_zvvirtual__get_partial_data_describe, p_buffer, p_bytes, &received, err)) {
		r_received = received;
		return err;
	}
	if (!sp_ext_warned_get_partial_data) {
		sp_ext_warned_get_partial_data = true;
		WARN_PRINT("StreamPeerExtension::_get_partial_data is unimplemented!");
	}
	return FAILED;
}

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	int32_t sent = 0;
	Error err = FAILED;
	if (_call_data_hook("_put_data", &_zvvirtual__put_data, &_zvvirtual__put_data_describe, const_cast<uint8_t *>(p_data), p_bytes, &sent, err)) {
		return err;
	}
	if (!sp_ext_warned_put_data) {
		sp_ext_warned_put_data = true;
		WARN_PRINT("StreamPeerExtension::_put_data is unimplemented!");
	}
	return FAILED;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	int32_t sent = r_sent;
	Error err = FAILED;
	if (_call_data_hook("_put_partial_data", &_zvvirtual__put_partial_data, &_zvvirtual__put_partial_data_describe, const_cast<uint8_t *>(p_data), p_bytes, &sent, err)) {
		r_sent = sent;
		return err;
	}
	if (!sp_ext_warned_put_partial_data) {
		sp_ext_warned_put_partial_data = true;
		WARN_PRINT("StreamPeerExtension::_put_partial_data is unimplemented!");
	}
	return FAILED;
}

int StreamPeerExtension::get_available_bytes() const {
	int32_t count = 0;
	static const StringName name("_get_available_bytes", true);
	zvvirtual_dispatch<int32_t>(this, name, &_zvvirtual__get_available_bytes, &_zvvirtual__get_available_bytes_describe, true, sp_ext_reported_available, FUNCTION_STR, __FILE__, __LINE__, &count);
	return count;
}

void StreamPeerExtension::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, _zvvirtual__get_data_describe(), true, Vector<String>{ "r_buffer", "r_bytes", "r_received" });
	ClassDB::add_virtual_method(cls, _zvvirtual__get_partial_data_describe(), true, Vector<String>{ "r_buffer", "r_bytes", "r_received" });
	ClassDB::add_virtual_method(cls, _zvvirtual__put_data_describe(), true, Vector<String>{ "data", "bytes", "r_sent" });
	ClassDB::add_virtual_method(cls, _zvvirtual__put_partial_data_describe(), true, Vector<String>{ "data", "bytes", "r_sent" });
	ClassDB::add_virtual_method(cls, _zvvirtual__get_available_bytes_describe(), true);
}
