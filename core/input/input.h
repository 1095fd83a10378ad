#pragma once

// Input: the one object every input event of a running program passes
// through. The platform layer, the MIDI driver and scripts hand events to
// parse_input_event; events are applied at once or buffered (the last
// buffered event may absorb the next one) until flush_buffered_events, and
// each applied event goes to the dispatch callback the display server
// installs, from where it reaches windows and viewports.
//
// This build holds the event path only. The held-key, mouse, touch and
// joypad state, the per-action state and the script interface are not part
// of it yet; applying an event therefore only dispatches it.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <cstdint>

class InputEvent;

class Input : public Object {
	ZVCLASS(Input, Object);

public:
	using EventDispatchFunc = void (*)(const Ref<InputEvent> &p_event);

private:
	static Input *singleton;

	// Recursive, so that dispatch handlers and nested stores may take it again.
	Mutex lock;

	bool agile_event_flushing = false;
	bool use_accumulated_input = true;

	// Oldest first.
	List<Ref<InputEvent>> buffered_events;
	// The events already parsed in the current process frame, keyed by object
	// identity; the held references keep an identity from being reused.
	HashMap<const InputEvent *, Ref<InputEvent>> frame_parsed_events;
	uint64_t last_parsed_frame = UINT64_MAX;

	EventDispatchFunc event_dispatch_callback = nullptr;

	// Applies one event; the caller holds the lock. p_is_emulated marks the
	// events synthesised here from other events.
	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);

protected:
	static void _bind_methods() {}

public:
	static Input *get_singleton();

	// The entry for every event: buffered, merged into the last buffered
	// event, or applied at once, as the buffering flags say.
	void parse_input_event(const Ref<InputEvent> &rp_event);
	// Applies every buffered event, oldest first, including those parsed by
	// dispatch handlers meanwhile.
	void flush_buffered_events();
	// Drops the references of the events parsed in the current frame.
	void clear_frame_parsed_events();

	void set_event_dispatch_callback(EventDispatchFunc p_callback) { event_dispatch_callback = p_callback; }

	void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
	bool is_using_accumulated_input() const { return use_accumulated_input; }
	void set_agile_event_flushing(bool p_enable) { agile_event_flushing = p_enable; }
	bool is_agile_event_flushing() const { return agile_event_flushing; }

	Input();
	~Input() override;
};
