#include "core/input/input_event.h"

#include "core/math/transform_2d.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include "core/math/bound_methods_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InputEventTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<InputEvent>();
		ClassDB::register_class<InputEventMIDI>();
		ClassDB::register_class<InputEventAction>();
	}

	static Ref<InputEventMIDI> make_midi() {
		Ref<InputEventMIDI> event;
		event.instantiate();
		return event;
	}
};

// Pressed and canceled are set only by concrete classes; this one lets the
// test set them directly.
class PressableEvent : public InputEventMIDI {
public:
	void set_state(bool p_pressed, bool p_canceled) {
		pressed = p_pressed;
		canceled = p_canceled;
	}
};

class PressableAction : public InputEventAction {
public:
	void set_state(bool p_pressed, bool p_canceled) {
		pressed = p_pressed;
		canceled = p_canceled;
	}
};

class ChangeCounter : public Object {
	ZVCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

// "name: TYPE hint usage" for each of the class's own properties.
std::vector<std::string> own_properties(const StringName &p_class) {
	List<PropertyInfo> list;
	ClassDB::get_property_list(p_class, &list, true);
	std::vector<std::string> out;
	for (const PropertyInfo &info : list) {
		std::string line = bound_text(info.name) + ": " + bound_text(Variant::get_type_name(info.type)) + " " + std::to_string(int(info.hint)) + " " + std::to_string(int64_t(info.usage));
		if (!info.hint_string.is_empty()) {
			line += " \"" + bound_text(info.hint_string) + "\"";
		}
		out.push_back(line);
	}
	return out;
}

TEST_F(InputEventTest, BaseRegistration) {
	EXPECT_EQ(bound_methods_of("InputEvent"), (std::vector<std::string>{
													  "set_device(device: int)",
													  "get_device() -> int const",
													  "is_action(action: StringName, exact_match: bool = false) -> bool const",
													  "is_action_pressed(action: StringName, allow_echo: bool = false, exact_match: bool = false) -> bool const",
													  "is_action_released(action: StringName, exact_match: bool = false) -> bool const",
													  "get_action_strength(action: StringName, exact_match: bool = false) -> float const",
													  "is_canceled() -> bool const",
													  "is_pressed() -> bool const",
													  "is_released() -> bool const",
													  "is_echo() -> bool const",
													  "as_text() -> String const",
													  "is_match(event: Object, exact_match: bool = true) -> bool const",
													  "is_action_type() -> bool const",
													  "accumulate(with_event: Object) -> bool",
													  "xformed_by(xform: Transform2D, local_ofs: Vector2 = (0.0, 0.0)) -> Object const",
											  }));
	const std::string usage = std::to_string(int64_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(own_properties("InputEvent"), (std::vector<std::string>{ "device: int 0 " + usage }));

	struct Constant {
		const char *name;
		int64_t value;
	};
	for (const Constant &c : { Constant{ "DEVICE_ID_EMULATION", -1 }, Constant{ "DEVICE_ID_KEYBOARD", 16 }, Constant{ "DEVICE_ID_MOUSE", 32 } }) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("InputEvent", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
	}
	// The base is described but cannot be created by name.
	EXPECT_FALSE(ClassDB::can_instantiate("InputEvent"));
	EXPECT_TRUE(ClassDB::can_instantiate("InputEventMIDI"));
}

TEST_F(InputEventTest, MIDIRegistration) {
	EXPECT_EQ(bound_methods_of("InputEventMIDI"), (std::vector<std::string>{
														  "set_channel(channel: int)",
														  "get_channel() -> int const",
														  "set_message(message: int)",
														  "get_message() -> int const",
														  "set_pitch(pitch: int)",
														  "get_pitch() -> int const",
														  "set_velocity(velocity: int)",
														  "get_velocity() -> int const",
														  "set_instrument(instrument: int)",
														  "get_instrument() -> int const",
														  "set_pressure(pressure: int)",
														  "get_pressure() -> int const",
														  "set_controller_number(controller_number: int)",
														  "get_controller_number() -> int const",
														  "set_controller_value(controller_value: int)",
														  "get_controller_value() -> int const",
												  }));
	const std::string usage = " 0 " + std::to_string(int64_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(own_properties("InputEventMIDI"), (std::vector<std::string>{
														"channel: int" + usage,
														"message: int" + usage,
														"pitch: int" + usage,
														"velocity: int" + usage,
														"instrument: int" + usage,
														"pressure: int" + usage,
														"controller_number: int" + usage,
														"controller_value: int" + usage,
												}));
}

TEST_F(InputEventTest, NewMIDIEventAnswersTheBaseQueries) {
	Ref<InputEventMIDI> event = make_midi();
	EXPECT_EQ(event->get_device(), 0);
	EXPECT_EQ(event->get_message(), MIDIMessage::NONE);
	for (int32_t value : { event->get_channel(), event->get_pitch(), event->get_velocity(), event->get_instrument(),
				 event->get_pressure(), event->get_controller_number(), event->get_controller_value() }) {
		EXPECT_EQ(value, 0);
	}
	EXPECT_EQ(event->get_event_kind(), InputEventKind::MIDI);
	EXPECT_FALSE(event->is_echo());
	EXPECT_FALSE(event->is_action_type());
	EXPECT_FALSE(event->is_pressed());
	EXPECT_TRUE(event->is_released());
	EXPECT_FALSE(event->is_canceled());

	Ref<InputEventMIDI> other = make_midi();
	EXPECT_FALSE(event->accumulate(other));
	EXPECT_FALSE(event->is_match(event));
	bool pressed = true;
	float strength = 0.5f;
	float raw = 0.25f;
	EXPECT_FALSE(event->action_match(other, false, 0.5f, &pressed, &strength, &raw));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 0.5f);
	EXPECT_EQ(raw, 0.25f);

	// Not transformed, and not a copy either.
	const Ref<InputEvent> moved = event->xformed_by(Transform2D(0.5f, Vector2(10, 20)), Vector2(3, 4));
	EXPECT_EQ(moved.ptr(), event.ptr());
}

TEST_F(InputEventTest, PressedAndCanceledStates) {
	struct Case {
		bool pressed;
		bool canceled;
		bool is_pressed;
		bool is_released;
	};
	const Case cases[] = {
		{ false, false, false, true },
		{ true, false, true, false },
		{ false, true, false, false },
		{ true, true, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.pressed) + "/" + std::to_string(c.canceled));
		Ref<PressableEvent> event;
		event.instantiate();
		event->set_state(c.pressed, c.canceled);
		EXPECT_EQ(event->is_pressed(), c.is_pressed);
		EXPECT_EQ(event->is_released(), c.is_released);
		EXPECT_EQ(event->is_canceled(), c.canceled);
	}
}

TEST_F(InputEventTest, SetDeviceEmitsChangedEveryTimeMIDISettersNever) {
	Ref<InputEventMIDI> event = make_midi();
	ChangeCounter *counter = memnew(ChangeCounter);
	ASSERT_EQ(event->connect("changed", callable_mp(counter, &ChangeCounter::on_changed)), OK);

	event->set_device(InputEvent::DEVICE_ID_EMULATION);
	event->set_device(InputEvent::DEVICE_ID_EMULATION);
	EXPECT_EQ(event->get_device(), -1);
	EXPECT_EQ(counter->count, 2);

	// Values out of the MIDI ranges are stored as given.
	call_by_name(event.ptr(), "set_channel", { Variant(300) });
	call_by_name(event.ptr(), "set_message", { Variant(9) });
	call_by_name(event.ptr(), "set_pitch", { Variant(-5) });
	call_by_name(event.ptr(), "set_velocity", { Variant(128) });
	call_by_name(event.ptr(), "set_instrument", { Variant(1000) });
	call_by_name(event.ptr(), "set_pressure", { Variant(7) });
	call_by_name(event.ptr(), "set_controller_number", { Variant(8) });
	call_by_name(event.ptr(), "set_controller_value", { Variant(-9) });
	EXPECT_EQ(counter->count, 2);

	EXPECT_EQ(event->get("channel"), Variant(300));
	EXPECT_EQ(event->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(event->get("pitch"), Variant(-5));
	EXPECT_EQ(event->get("velocity"), Variant(128));
	EXPECT_EQ(event->get("instrument"), Variant(1000));
	EXPECT_EQ(event->get("pressure"), Variant(7));
	EXPECT_EQ(event->get("controller_number"), Variant(8));
	EXPECT_EQ(event->get("controller_value"), Variant(-9));
	memdelete(counter);
}

TEST_F(InputEventTest, MIDITextForms) {
	struct Case {
		MIDIMessage message;
		const char *to_string;
	};
	const Case cases[] = {
		{ MIDIMessage::NOTE_OFF, "InputEventMIDI: Note Off: channel=2, pitch=3, velocity=4" },
		{ MIDIMessage::NOTE_ON, "InputEventMIDI: Note On: channel=2, pitch=3, velocity=4" },
		{ MIDIMessage::CONTROL_CHANGE, "InputEventMIDI: Control Change: channel=2, controller_number=7, controller_value=8" },
		{ MIDIMessage::CHANNEL_PRESSURE, "InputEventMIDI: Channel Pressure: channel=2, pressure=6" },
		{ MIDIMessage::PITCH_BEND, "InputEventMIDI: Pitch Bend: channel=2, pitch=3" },
		// Everything else lists every number, the instrument last.
		{ MIDIMessage::AFTERTOUCH, "InputEventMIDI: channel=2, message=10, pitch=3, velocity=4, pressure=6, controller_number=7, controller_value=8, instrument=5" },
		{ MIDIMessage::PROGRAM_CHANGE, "InputEventMIDI: channel=2, message=12, pitch=3, velocity=4, pressure=6, controller_number=7, controller_value=8, instrument=5" },
		{ MIDIMessage::TIMING_CLOCK, "InputEventMIDI: channel=2, message=248, pitch=3, velocity=4, pressure=6, controller_number=7, controller_value=8, instrument=5" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.message));
		Ref<InputEventMIDI> event = make_midi();
		event->set_channel(2);
		event->set_message(c.message);
		event->set_pitch(3);
		event->set_velocity(4);
		event->set_instrument(5);
		event->set_pressure(6);
		event->set_controller_number(7);
		event->set_controller_value(8);
		EXPECT_EQ(event->to_string(), String(c.to_string));
		EXPECT_EQ(event->as_text(), "MIDI Input on Channel=2 Message=" + String::num_int64(int64_t(c.message)));
	}
	// as_text is reached through the base class by name as well.
	Ref<InputEventMIDI> event = make_midi();
	event->set_channel(15);
	event->set_message(MIDIMessage::SYSTEM_RESET);
	EXPECT_EQ(call_by_name(event.ptr(), "as_text", {}), Variant("MIDI Input on Channel=15 Message=255"));
}

TEST_F(InputEventTest, ActionQueriesMatchNothingWithoutAnActionMap) {
	Ref<PressableEvent> event;
	event.instantiate();
	event->set_state(true, false);
	const StringName action("ui_accept");
	EXPECT_FALSE(event->is_action(action));
	EXPECT_FALSE(event->is_action_pressed(action, true));
	// Released only when a match says so, not merely when nothing matched.
	EXPECT_FALSE(event->is_action_released(action));
	EXPECT_EQ(event->get_action_strength(action), 0.0f);
	EXPECT_EQ(event->get_action_raw_strength(action), 0.0f);
}

TEST_F(InputEventTest, ActionRegistrationAndDefaults) {
	EXPECT_EQ(bound_methods_of("InputEventAction"), (std::vector<std::string>{
															"set_action(action: StringName)",
															"get_action() -> StringName const",
															"set_pressed(pressed: bool)",
															"set_strength(strength: float)",
															"get_strength() -> float const",
															"set_event_index(index: int)",
															"get_event_index() -> int const",
													}));
	const std::string usage = std::to_string(int64_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(own_properties("InputEventAction"), (std::vector<std::string>{
														  "action: StringName " + std::to_string(int(PROPERTY_HINT_INPUT_NAME)) + " " + usage + " \"show_builtin,loose_mode\"",
														  "pressed: bool 0 " + usage,
														  "strength: float " + std::to_string(int(PROPERTY_HINT_RANGE)) + " " + usage + " \"0,1,0.01\"",
														  "event_index: int " + std::to_string(int(PROPERTY_HINT_RANGE)) + " " + usage + " \"-1,31,1\"",
												  }));

	Ref<InputEventAction> event;
	event.instantiate();
	EXPECT_EQ(event->get_strength(), 1.0f);
	EXPECT_EQ(event->get_event_index(), -1);
	EXPECT_FALSE(event->is_pressed());
	EXPECT_TRUE(event->is_action_type());
	EXPECT_EQ(event->get_event_kind(), InputEventKind::ACTION);
	EXPECT_EQ(event->get("pressed"), Variant(false));
	event->set("pressed", true);
	EXPECT_TRUE(event->is_pressed());

	struct Clamp {
		float given;
		float stored;
	};
	for (const Clamp &c : { Clamp{ 1.5f, 1.0f }, Clamp{ -0.2f, 0.0f }, Clamp{ 0.3f, 0.3f } }) {
		event->set_strength(c.given);
		EXPECT_EQ(event->get_strength(), c.stored) << c.given;
	}
	// Indices and names are stored as given.
	event->set_event_index(40);
	EXPECT_EQ(event->get_event_index(), 40);
	event->set_action("no_such_action");
	EXPECT_TRUE(event->is_action(StringName("no_such_action")));
	EXPECT_FALSE(event->is_action(StringName("jump")));
}

TEST_F(InputEventTest, ActionMatchesByNameAndPressedState) {
	Ref<InputEventAction> stored;
	stored.instantiate();
	stored->set_action("jump");

	struct Case {
		const char *name;
		const char *incoming_action;
		bool pressed;
		bool canceled;
		bool match;
		bool out_pressed;
		float out_strength;
	};
	const Case cases[] = {
		// The incoming strength plays no part: a press is full strength.
		{ "pressed", "jump", true, false, true, true, 1.0f },
		{ "released", "jump", false, false, true, false, 0.0f },
		{ "canceled press", "jump", true, true, true, false, 0.0f },
		{ "other name", "run", true, false, false, true, 0.5f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<PressableAction> incoming;
		incoming.instantiate();
		incoming->set_action(c.incoming_action);
		incoming->set_strength(0.3f);
		incoming->set_state(c.pressed, c.canceled);
		// Outputs start at values no match can produce, to show untouched ones.
		bool pressed = true;
		float strength = 0.5f;
		float raw = 0.5f;
		EXPECT_EQ(stored->action_match(incoming, true, 0.9f, &pressed, &strength, &raw), c.match);
		EXPECT_EQ(pressed, c.out_pressed);
		EXPECT_EQ(strength, c.out_strength);
		EXPECT_EQ(raw, c.out_strength);
		// Outputs are optional.
		EXPECT_EQ(stored->action_match(incoming, false, 0.0f, nullptr, nullptr, nullptr), c.match);
	}

	bool pressed = true;
	EXPECT_FALSE(stored->action_match(Ref<InputEvent>(), false, 0.0f, &pressed, nullptr, nullptr));
	Ref<InputEventMIDI> midi;
	midi.instantiate();
	EXPECT_FALSE(stored->action_match(midi, false, 0.0f, &pressed, nullptr, nullptr));
	EXPECT_TRUE(pressed);
	EXPECT_FALSE(stored->is_match(Ref<InputEvent>()));
}

TEST_F(InputEventTest, ActionTextForms) {
	Ref<InputEventAction> event;
	event.instantiate();
	event->set_action("ui_accept");
	EXPECT_EQ(event->to_string(), String("InputEventAction: action=\"ui_accept\", pressed=false"));
	event->set_pressed(true);
	EXPECT_EQ(event->to_string(), String("InputEventAction: action=\"ui_accept\", pressed=true"));
	// No action map binds an event to the action, so there is no text.
	EXPECT_EQ(event->as_text(), String());
}

} // namespace
