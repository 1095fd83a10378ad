#pragma once

// Engine-wide enumerations of the input layer that scripts see as global
// constants.

#include <cstdint>

// The kind of a MIDI message: channel messages by the high nibble of their
// status byte, system messages by the whole status byte.
enum class MIDIMessage : int32_t {
	NONE = 0,
	NOTE_OFF = 0x8,
	NOTE_ON = 0x9,
	AFTERTOUCH = 0xA,
	CONTROL_CHANGE = 0xB,
	PROGRAM_CHANGE = 0xC,
	CHANNEL_PRESSURE = 0xD,
	PITCH_BEND = 0xE,
	SYSTEM_EXCLUSIVE = 0xF0,
	QUARTER_FRAME = 0xF1,
	SONG_POSITION_POINTER = 0xF2,
	SONG_SELECT = 0xF3,
	TUNE_REQUEST = 0xF6,
	TIMING_CLOCK = 0xF8,
	START = 0xFA,
	CONTINUE = 0xFB,
	STOP = 0xFC,
	ACTIVE_SENSING = 0xFE,
	SYSTEM_RESET = 0xFF,
};

template <typename E>
struct EnumQualifiedName;

// What VARIANT_ENUM_CAST declares, written out so this header stays light.
template <>
struct EnumQualifiedName<MIDIMessage> {
	static constexpr const char *name = "MIDIMessage";
};
