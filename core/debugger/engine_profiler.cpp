#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"

namespace {

void profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void profiler_add(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add(p_data);
}

void profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

} // namespace

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	_zvvirtual__toggle_call(p_enable, p_opts);
}

void EngineProfiler::add(const Array &p_data) {
	_zvvirtual__add_frame_call(p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	_zvvirtual__tick_call(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	registration = p_name;
	// The registry keeps a plain pointer: this object unbinds before it is freed.
	EngineDebugger::register_profiler(StringName(p_name), EngineDebugger::ProfilerEntry(this, &profiler_toggle, &profiler_add, &profiler_tick));
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(StringName(registration));
	registration = String();
	return OK;
}

void EngineProfiler::_notification(int p_what) {
	if (p_what == NOTIFICATION_PREDELETE && is_bound()) {
		unbind();
	}
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}

void EngineProfiler::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, _zvvirtual__toggle_describe(), true, Vector<String>{ "enable", "options" });
	ClassDB::add_virtual_method(cls, _zvvirtual__add_frame_describe(), true, Vector<String>{ "data" });
	ClassDB::add_virtual_method(cls, _zvvirtual__tick_describe(), true, Vector<String>{ "frame_time", "process_time", "physics_time", "physics_frame_time" });
}
