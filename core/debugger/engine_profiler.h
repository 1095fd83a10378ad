#pragma once

// EngineProfiler: a profiler that joins the engine debugger's profiler
// registry as an object. Bound under a name, its toggle, add and tick
// operations become the registry entry's callbacks; scripts and extension
// classes override _toggle, _add_frame and _tick, engine classes the three
// virtual operations directly.

#include "core/object/ref_counted.h"
#include "core/object/zvvirtual.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"

class EngineProfiler : public RefCounted {
	ZVCLASS(EngineProfiler, RefCounted);

	String registration;

protected:
	static void _bind_methods();
	// Unbinds while the whole object is still alive, so that an active
	// profiler's final toggle reaches the most derived override.
	void _notification(int p_what);

	ZVVIRTUAL2(_toggle, bool, Array)
	ZVVIRTUAL1(_add_frame, Array)
	ZVVIRTUAL_MEMBERS_(_tick, VIRTUAL_FLAGS_NONE, void, double, double, double, double)
	bool _zvvirtual__tick_call(double p_arg1, double p_arg2, double p_arg3, double p_arg4) {
		return ZVVIRTUAL_DISPATCH_(_tick, VIRTUAL_FLAGS_NONE, void, nullptr, p_arg1, p_arg2, p_arg3, p_arg4);
	}

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	// Registers this profiler with the engine debugger under p_name.
	Error bind(const String &p_name);
	// Removes the registration, turning an active profiler off first.
	Error unbind();
	bool is_bound() const { return !registration.is_empty(); }
	const String &get_registration() const { return registration; }

	EngineProfiler() = default;
	~EngineProfiler() override;
};
