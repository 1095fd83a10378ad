#pragma once

// MIDIDriver: the base of the platform's MIDI input driver. At most one
// exists; it opens and closes the system's MIDI inputs, keeps the names of
// the connected ones and turns every received message into an
// InputEventMIDI handed to the input singleton. Drivers that receive raw
// bytes decode them with one Parser per input.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdint>

class MIDIDriver {
	static MIDIDriver *singleton;

protected:
	// Filled by the platform driver when it opens its inputs.
	Vector<String> connected_input_names;

public:
	// What a status byte starts.
	enum class MessageCategory {
		DATA,
		VOICE, // Channel messages, 0x80 to 0xEF.
		SYS_EX_BEGIN,
		SYSTEM_COMMON, // 0xF1 to 0xF6.
		SYS_EX_END,
		REAL_TIME, // 0xF8 to 0xFF.
	};

	// Decodes a byte stream of one input device: running status, skipped
	// system-exclusive blocks, real-time bytes anywhere.
	class Parser {
	public:
		int32_t device_index = 0;
		// The running status; 0 for none.
		uint8_t status = 0;
		uint8_t data[2] = {};
		uint64_t received_data_len = 0;
		bool skipping_sys_ex = false;

		// Data bytes that follow the status byte p_status_byte.
		static uint64_t expected_data(uint8_t p_status_byte);
		// Data bytes of a message of type p_message.
		static uint64_t expected_data_for_message(uint8_t p_message);

		void feed_byte(uint8_t p_byte);

		explicit Parser(int32_t p_device_index = 0) :
				device_index(p_device_index) {}
	};

	static MIDIDriver *get_singleton();

	static MessageCategory get_message_category(uint8_t p_status_byte);
	// The message type: the high nibble of a channel status, the whole byte of
	// a system status, 0 for a data byte.
	static uint8_t get_message_type(uint8_t p_status_byte);
	// The low nibble of a channel status, else 0.
	static uint8_t get_channel(uint8_t p_status_byte);

	// Builds one event from a status byte and its data and hands it to the
	// input singleton; a message shorter than its type needs is reported and
	// dropped.
	static void send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, uint64_t p_data_len = 0);

	MIDIDriver();
	// Declared ahead of open and close: the destructor takes the first
	// virtual slot.
	virtual ~MIDIDriver();
	// Opens every available input.
	virtual Error open() = 0;
	virtual void close() = 0;

	Vector<String> get_connected_input_names() const { return connected_input_names; }
};
