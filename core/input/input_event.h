#pragma once

// InputEvent: the root of every input event class. An event is a resource
// (reference counted, stored by its properties) that knows the device it came
// from and answers the virtual queries the input singleton and the action map
// ask of every event: its text form, matching against another event, merging
// with a later event and its kind code.
// InputEventAction: a synthetic event that names an action directly.
// InputEventMIDI: one message received from a MIDI input device.

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/vector2.h"
#include "core/string/string_name.h"

#include <cstdint>

struct Transform2D;

// The kind code every event class answers, so that the input singleton and the
// action map can tell event classes apart without asking the class database.
enum class InputEventKind : int32_t {
	INVALID = -1,
	KEY = 0,
	MOUSE_BUTTON = 1,
	MOUSE_MOTION = 2,
	JOYPAD_MOTION = 3,
	JOYPAD_BUTTON = 4,
	SCREEN_TOUCH = 5,
	SCREEN_DRAG = 6,
	MAGNIFY_GESTURE = 7,
	PAN_GESTURE = 8,
	MIDI = 9,
	SHORTCUT = 10,
	ACTION = 11,
};

class InputEvent : public Resource {
	ZVCLASS(InputEvent, Resource);

	int32_t device = 0;

	// Answers one action query through the action map; false with the
	// outputs untouched when the action does not match this event.
	bool _get_action_status(const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength) const;

protected:
	// Only concrete classes (mouse buttons, touches) set these.
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	// Device ids of events that do not come from a numbered device.
	static constexpr int32_t DEVICE_ID_EMULATION = -1;
	static constexpr int32_t DEVICE_ID_KEYBOARD = 16;
	static constexpr int32_t DEVICE_ID_MOUSE = 32;

	// Stores the id and emits "changed", even when it did not change.
	void set_device(int32_t p_device);
	int32_t get_device() const { return device; }

	// Action queries: the action map decides; an action it does not know
	// matches nothing.
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	// An echo counts as a press only with p_allow_echo.
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const { return canceled; }
	// Pressed and not canceled.
	bool is_pressed() const { return pressed && !canceled; }
	// Neither pressed nor canceled.
	bool is_released() const { return !pressed && !canceled; }

	virtual bool is_echo() const { return false; }
	virtual String as_text() const = 0;
	// A reference to the event in another coordinate space; this event itself
	// for classes without positions.
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// Whether this event, stored in an action, matches p_event; the outputs
	// are written only when given and only on a match.
	virtual bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	virtual bool is_action_type() const { return false; }
	// True when this event absorbed the later p_event into itself, so that
	// the later one need not be applied.
	virtual bool accumulate(const Ref<InputEvent> &) { return false; }
	virtual InputEventKind get_event_kind() const { return InputEventKind::INVALID; }

	InputEvent() {}
};

class InputEventMIDI : public InputEvent {
	ZVCLASS(InputEventMIDI, InputEvent);

	// Every number is stored as given; MIDI ranges are not enforced.
	int32_t channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int32_t p_channel) { channel = p_channel; }
	int32_t get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	// The note number, or the 14-bit value of a pitch bend.
	void set_pitch(int32_t p_pitch) { pitch = p_pitch; }
	int32_t get_pitch() const { return pitch; }
	void set_velocity(int32_t p_velocity) { velocity = p_velocity; }
	int32_t get_velocity() const { return velocity; }
	// The program number of a program change.
	void set_instrument(int32_t p_instrument) { instrument = p_instrument; }
	int32_t get_instrument() const { return instrument; }
	void set_pressure(int32_t p_pressure) { pressure = p_pressure; }
	int32_t get_pressure() const { return pressure; }
	void set_controller_number(int32_t p_controller_number) { controller_number = p_controller_number; }
	int32_t get_controller_number() const { return controller_number; }
	void set_controller_value(int32_t p_controller_value) { controller_value = p_controller_value; }
	int32_t get_controller_value() const { return controller_value; }

	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return InputEventKind::MIDI; }

	InputEventMIDI() {}
};

class InputEventAction : public InputEvent {
	ZVCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	// The slot the action map reports for this event; -1 asks the map to
	// place it after the action's own events.
	int32_t event_index = -1;

protected:
	static void _bind_methods();

public:
	// Any name is accepted, known to the action map or not.
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	// Clamped to 0..1.
	void set_strength(float p_strength);
	float get_strength() const { return strength; }
	void set_event_index(int32_t p_index) { event_index = p_index; }
	int32_t get_event_index() const { return event_index; }

	// Whether this event names p_action; unlike the two-argument query of
	// the base class, the action map is not asked.
	virtual bool is_action(const StringName &p_action) const { return action == p_action; }

	bool is_action_type() const override { return true; }
	// Matches another action event of the same name; pressed, strength and
	// raw strength follow that event's pressed state, not its strength.
	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	// Asks the action map whether p_event is bound to this event's action.
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	// The text of the first event bound to the action; empty when the action
	// map knows no such event.
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return InputEventKind::ACTION; }

	InputEventAction() {}
};
