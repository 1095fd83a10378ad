#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/input/input_event.h"

Input *Input::singleton = nullptr;

Input *Input::get_singleton() {
	return singleton;
}

Input::Input() {
	singleton = this;
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
	}
	frame_parsed_events.clear();
	buffered_events.clear();
}

void Input::parse_input_event(const Ref<InputEvent> &rp_event) {
	MutexLock guard(lock);
	ERR_FAIL_REQUIRED(rp_event);

	// The same object parsed twice in one frame is usually a script resending
	// an event it already sent; handlers may have kept or changed it since.
	const Engine *engine = Engine::get_singleton();
	const uint64_t frame = engine ? engine->get_process_frames() : 0;
	if (frame != last_parsed_frame) {
		frame_parsed_events.clear();
		last_parsed_frame = frame;
		frame_parsed_events.insert(rp_event.ptr(), rp_event);
	} else if (frame_parsed_events.has(rp_event.ptr())) {
		WARN_PRINT_ONCE("An input event object is being parsed more than once in the same frame, which is unsafe.\nIf you are generating events in a script, you have to instantiate a new event instead of sending the same one more than once, unless the original one was sent on an earlier frame.\nYou can call duplicate() on the event to get a new instance with identical values.");
	} else {
		frame_parsed_events.insert(rp_event.ptr(), rp_event);
	}

	if (use_accumulated_input) {
		if (buffered_events.is_empty() || !buffered_events.back()->get()->accumulate(rp_event)) {
			buffered_events.push_back(rp_event);
		}
	} else if (agile_event_flushing) {
		buffered_events.push_back(rp_event);
	} else {
		_parse_input_event_impl(rp_event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock guard(lock);
	while (!buffered_events.is_empty()) {
		const Ref<InputEvent> event = buffered_events.front()->get();
		buffered_events.pop_front();
		_parse_input_event_impl(event, false);
	}
}

void Input::clear_frame_parsed_events() {
	MutexLock guard(lock);
	frame_parsed_events.clear();
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	// Emulated events only matter to the key, mouse and touch state, which
	// this build does not track yet.
	(void)p_is_emulated;

	if (event_dispatch_callback) {
		// Handlers may call back into Input, and other threads may parse
		// meanwhile.
		lock.unlock();
		event_dispatch_callback(p_event);
		lock.lock();
	}
}
