#include "core/os/midi_driver.h"

#include "core/error/error_macros.h"
#include "core/input/input.h"
#include "core/input/input_event.h"

MIDIDriver *MIDIDriver::singleton = nullptr;

MIDIDriver *MIDIDriver::get_singleton() {
	return singleton;
}

MIDIDriver::MIDIDriver() {
	connected_input_names.clear();
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	// A driver destroyed before its replacement registers must not leave a
	// dangling singleton behind.
	if (singleton == this) {
		singleton = nullptr;
	}
}

// ---------------------------------------------------------------------------
// Status byte helpers

MIDIDriver::MessageCategory MIDIDriver::get_message_category(uint8_t p_status_byte) {
	if (p_status_byte < 0x80) {
		return MessageCategory::DATA;
	}
	if (p_status_byte < 0xF0) {
		return MessageCategory::VOICE;
	}
	if (p_status_byte == 0xF0) {
		return MessageCategory::SYS_EX_BEGIN;
	}
	if (p_status_byte < 0xF7) {
		return MessageCategory::SYSTEM_COMMON;
	}
	if (p_status_byte == 0xF7) {
		return MessageCategory::SYS_EX_END;
	}
	return MessageCategory::REAL_TIME;
}

uint8_t MIDIDriver::get_message_type(uint8_t p_status_byte) {
	if (p_status_byte < 0x80) {
		return 0;
	}
	if (p_status_byte < 0xF0) {
		return p_status_byte >> 4;
	}
	return p_status_byte;
}

uint8_t MIDIDriver::get_channel(uint8_t p_status_byte) {
	if (p_status_byte >= 0x80 && p_status_byte < 0xF0) {
		return p_status_byte & 0x0F;
	}
	return 0;
}

uint64_t MIDIDriver::Parser::expected_data(uint8_t p_status_byte) {
	return expected_data_for_message(get_message_type(p_status_byte));
}

uint64_t MIDIDriver::Parser::expected_data_for_message(uint8_t p_message) {
	switch (p_message) {
		case 0x8: // Note off.
		case 0x9: // Note on.
		case 0xA: // Polyphonic aftertouch.
		case 0xB: // Control change.
		case 0xE: // Pitch bend.
		case 0xF2: // Song position pointer.
			return 2;
		case 0xC: // Program change.
		case 0xD: // Channel pressure.
		case 0xF1: // Quarter frame.
		case 0xF3: // Song select.
			return 1;
		default:
			return 0;
	}
}

// ---------------------------------------------------------------------------
// Dispatch

void MIDIDriver::send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data, uint64_t p_data_len) {
	const uint8_t msg = get_message_type(p_status);
	if (p_status & 0x80) {
		if (p_data_len < Parser::expected_data_for_message(msg)) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.", "");
			return;
		}
	}

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(get_channel(p_status));
	event->set_message(MIDIMessage(msg));
	switch (MIDIMessage(msg)) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MIDIMessage::AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MIDIMessage::CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MIDIMessage::PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MIDIMessage::PITCH_BEND:
			event->set_pitch((int32_t(p_data[1]) << 7) | int32_t(p_data[0]));
			break;
		default:
			// System messages carry no event fields.
			break;
	}

	Input *input = Input::get_singleton();
	ERR_FAIL_NULL(input);
	input->parse_input_event(event);
}

// ---------------------------------------------------------------------------
// Byte stream

void MIDIDriver::Parser::feed_byte(uint8_t p_byte) {
	if (p_byte >= 0x80) {
		switch (get_message_category(p_byte)) {
			case MessageCategory::REAL_TIME:
				// Real-time bytes may sit inside any other message: sent at
				// once, without disturbing the message being assembled.
				send_event(device_index, p_byte);
				return;
			case MessageCategory::SYS_EX_BEGIN:
				status = p_byte;
				skipping_sys_ex = true;
				return;
			case MessageCategory::SYS_EX_END:
				status = 0;
				skipping_sys_ex = false;
				return;
			default:
				skipping_sys_ex = false;
				received_data_len = 0;
				status = 0;
				if (expected_data(p_byte) > 0) {
					status = p_byte;
				} else {
					send_event(device_index, p_byte);
				}
				return;
		}
	}

	if (skipping_sys_ex) {
		return;
	}
	const uint64_t expected = expected_data(status);
	// Also drops stray data bytes when there is no status to attach them to.
	if (received_data_len >= expected) {
		return;
	}
	data[received_data_len] = p_byte;
	received_data_len++;
	if (received_data_len == expected) {
		send_event(device_index, status, data, received_data_len);
		received_data_len = 0;
		// Channel statuses stay for running status; system ones do not.
		if (status >= 0xF0) {
			status = 0;
		}
	}
}
