#include "core/io/packet_peer.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/io/marshalls.h"
#include "core/io/peer_data_hook.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstring>

// --- PacketPeer ---

Error PacketPeer::get_packet_bytes(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err != OK) {
		return err;
	}
	r_buffer.resize(buffer_size);
	if (buffer_size > 0) {
		memcpy(r_buffer.ptrw(), buffer, size_t(buffer_size));
	}
	return OK;
}

Error PacketPeer::put_packet_bytes(const Vector<uint8_t> &p_buffer) {
	const int len = int(p_buffer.size());
	if (len == 0) {
		return OK;
	}
	return put_packet(p_buffer.ptr(), len);
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err != OK) {
		return err;
	}
	return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len = 0;
	// Measure first, so the scratch buffer is sized once and reused.
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects);
	if (err != OK) {
		return err;
	}
	if (len == 0) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	if (encode_buffer.size() < len) {
		encode_buffer.resize(0);
		encode_buffer.resize(int64_t(next_power_of_2(uint64_t(len))));
		if (encode_buffer.size() < len) {
			return ERR_OUT_OF_MEMORY;
		}
	}

	uint8_t *w = encode_buffer.ptrw();
	err = encode_variant(p_packet, w, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");

	return put_packet(w, len);
}

void PacketPeer::set_encode_buffer_max_size(int32_t p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = int32_t(next_power_of_2(uint64_t(p_max_size)));
	encode_buffer.resize(0);
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant var;
	const Error err = get_var(var, p_allow_objects);
	ERR_FAIL_COND_V(err != OK, Variant());
	return var;
}

Error PacketPeer::_put_packet(const Vector<uint8_t> &p_buffer) {
	return put_packet_bytes(p_buffer);
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> raw;
	packet_error = get_packet_bytes(raw);
	return raw;
}

void PacketPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &PacketPeer::_bnd_get_var, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("put_var", "var", "full_objects"), &PacketPeer::put_var, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_packet"), &PacketPeer::_get_packet);
	ClassDB::bind_method(D_METHOD("put_packet", "buffer"), &PacketPeer::_put_packet);
	ClassDB::bind_method(D_METHOD("get_packet_error"), &PacketPeer::_get_packet_error);
	ClassDB::bind_method(D_METHOD("get_available_packet_count"), &PacketPeer::get_available_packet_count);
	ClassDB::bind_method(D_METHOD("get_encode_buffer_max_size"), &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_encode_buffer_max_size", "max_size"), &PacketPeer::set_encode_buffer_max_size);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

// --- PacketPeerExtension ---

// One flag per data hook: each warning is printed once per process.
static bool pp_ext_warned_get_packet = false;
static bool pp_ext_warned_put_packet = false;

bool PacketPeerExtension::_call_data_hook(const StringName &p_name, void **p_cell, MethodInfo (*p_describe)(), const int64_t p_script_args[2], const void *p_slot_ptrs[2], Error &r_err) const {
	return call_peer_data_hook<2>(this, p_name, p_cell, p_describe, p_script_args, p_slot_ptrs, r_err);
}

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	static const StringName name("_get_packet", true);
	int32_t size = 0;
	const uint8_t **buffer_slot = r_buffer;
	int32_t *size_slot = &size;
	const void *slot_ptrs[2] = { &buffer_slot, &size_slot };
	const int64_t script_args[2] = { int64_t(uintptr_t(r_buffer)), int64_t(uintptr_t(&size)) };
	Error err = FAILED;
	if (_call_data_hook(name, &_zvvirtual__get_packet, &_zvvirtual__get_packet_describe, script_args, slot_ptrs, err)) {
		r_buffer_size = size;
		return err;
	}
	if (!pp_ext_warned_get_packet) {
		pp_ext_warned_get_packet = true;
		WARN_PRINT("PacketPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	static const StringName name("_put_packet", true);
	const uint8_t *buffer_slot = p_buffer;
	int64_t size_slot = p_buffer_size;
	const void *slot_ptrs[2] = { &buffer_slot, &size_slot };
	const int64_t script_args[2] = { int64_t(uintptr_t(p_buffer)), int64_t(p_buffer_size) };
	Error err = FAILED;
	if (_call_data_hook(name, &_zvvirtual__put_packet, &_zvvirtual__put_packet_describe, script_args, slot_ptrs, err)) {
		return err;
	}
	if (!pp_ext_warned_put_packet) {
		pp_ext_warned_put_packet = true;
		WARN_PRINT("PacketPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int PacketPeerExtension::get_available_packet_count() const {
	int32_t count = 0;
	_zvvirtual__get_available_packet_count_call(count);
	return count;
}

int PacketPeerExtension::get_max_packet_size() const {
	int32_t size = 0;
	_zvvirtual__get_max_packet_size_call(size);
	return size;
}

void PacketPeerExtension::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, _zvvirtual__get_packet_describe(), true, Vector<String>{ "r_buffer", "r_buffer_size" });
	ClassDB::add_virtual_method(cls, _zvvirtual__put_packet_describe(), true, Vector<String>{ "buffer", "buffer_size" });
	ClassDB::add_virtual_method(cls, _zvvirtual__get_available_packet_count_describe(), true);
	ClassDB::add_virtual_method(cls, _zvvirtual__get_max_packet_size_describe(), true);
}

// --- PacketPeerStream ---

// Ring and work buffers never grow past 2^30 bytes.
static constexpr int PACKET_STREAM_MAX_POWER = 30;
static constexpr int PACKET_STREAM_DEFAULT_POWER = 16;

// The smallest power of two at least p_size + 4, on unsigned 32-bit values:
// 0 when that sum is 0 or when rounding would pass 2^32.
static uint32_t _frame_buffer_size(int32_t p_size) {
	const uint32_t wanted = uint32_t(p_size) + 4u;
	if (wanted == 0 || wanted > (1u << 31)) {
		return 0;
	}
	return uint32_t(next_power_of_2(wanted));
}

static int _power_of(uint32_t p_size) {
	int power = 0;
	while ((uint32_t(1) << power) < p_size) {
		power++;
	}
	return power;
}

PacketPeerStream::PacketPeerStream() {
	int64_t power = PACKET_STREAM_DEFAULT_POWER;
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const char *setting = "network/limits/packet_peer_stream/max_buffer_po2";
	if (settings && settings->has_setting(setting)) {
		power = int64_t(settings->get_setting_with_override(StringName(setting)));
	}
	// Settings outside what a ring can be are brought into range.
	power = CLAMP(power, int64_t(0), int64_t(PACKET_STREAM_MAX_POWER));

	ring_buffer.resize(int(power));
	input_buffer.resize(int64_t(1) << power);
	output_buffer.resize(int64_t(1) << power);
}

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

	int read = 0;
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	const Error err = peer->get_partial_data(input_buffer.ptrw(), ring_buffer.space_left(), read);
	if (err != OK) {
		return err;
	}
	if (read == 0) {
		return OK;
	}

	const int w = ring_buffer.write(input_buffer.ptr(), read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);
	return OK;
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();

	int64_t remaining = ring_buffer.data_left();
	int32_t offset = 0;
	int count = 0;
	while (remaining >= FRAME_HEADER_SIZE) {
		uint8_t lbuf[4];
		ring_buffer.copy(lbuf, offset, 4);
		const uint32_t len = decode_uint32(lbuf);
		remaining -= FRAME_HEADER_SIZE;
		if (int64_t(len) > remaining) {
			break;
		}
		remaining -= len;
		offset += FRAME_HEADER_SIZE + int32_t(len);
		count++;
	}
	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();

	const int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
	uint8_t lbuf[4];
	ring_buffer.copy(lbuf, 0, 4);
	// The length comes from the other side: compared as an unsigned 32-bit
	// value, so a huge prefix is too large rather than negative.
	const uint32_t len = decode_uint32(lbuf);
	if (int64_t(remaining) - 4 < int64_t(len)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE", "");
		return ERR_UNAVAILABLE;
	}
	if (int64_t(input_buffer.size()) < int64_t(len)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"input_buffer.size() < (int)len\" is true. Returning: ERR_UNAVAILABLE", "");
		return ERR_UNAVAILABLE;
	}

	ring_buffer.advance_read(4);
	ring_buffer.read(input_buffer.ptrw(), int32_t(len), true);
	*r_buffer = input_buffer.ptr();
	r_buffer_size = int(len);
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const Error err = _poll_buffer();
	if (err != OK) {
		return err;
	}
	if (p_buffer_size == 0) {
		return OK;
	}
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	if (int64_t(p_buffer_size) + 4 > int64_t(output_buffer.size())) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER", "");
		return ERR_INVALID_PARAMETER;
	}

	uint8_t *w = output_buffer.ptrw();
	encode_uint32(uint32_t(p_buffer_size), w);
	memcpy(w + 4, p_buffer, size_t(p_buffer_size));
	return peer->put_data(w, p_buffer_size + 4);
}

int PacketPeerStream::get_max_packet_size() const {
	return int(output_buffer.size());
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		// Bytes of the old stream mean nothing on the new one.
		ring_buffer.discard_input();
	}
	peer = p_peer;
}

void PacketPeerStream::set_input_buffer_max_size(int32_t p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const uint32_t size = _frame_buffer_size(p_max_size);
	ERR_FAIL_COND_MSG(size == 0 || size > (1u << PACKET_STREAM_MAX_POWER), "Max size of input buffer cannot exceed 1073741820 bytes.");
	ring_buffer.resize(_power_of(size));
	input_buffer.resize(int64_t(size));
}

int32_t PacketPeerStream::get_input_buffer_max_size() const {
	return int32_t(input_buffer.size() - 4);
}

void PacketPeerStream::set_output_buffer_max_size(int32_t p_max_size) {
	const uint32_t size = _frame_buffer_size(p_max_size);
	ERR_FAIL_COND_MSG(size > (1u << PACKET_STREAM_MAX_POWER), "Max size of output buffer cannot exceed 1073741820 bytes.");
	output_buffer.resize(int64_t(size));
}

int32_t PacketPeerStream::get_output_buffer_max_size() const {
	return int32_t(output_buffer.size() - 4);
}

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(D_METHOD("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(D_METHOD("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}
