#include "core/config/engine.h"

#include "core/config/engine_build_info.h"
#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <algorithm>

Engine *Engine::singleton = nullptr;

Engine *Engine::get_singleton() {
	return singleton;
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::_update_derived() {
	effective_time_scale = time_scale * game_speed_scale;
	effective_physics_ticks_per_second = int32_t(std::max(1.0, double(physics_ticks_per_second) * game_speed_scale));
	effective_max_physics_steps_per_frame = std::max(max_physics_steps_per_frame, int32_t(double(max_physics_steps_per_frame) * game_speed_scale));
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ips;
	_update_derived();
}

int Engine::get_physics_ticks_per_second() const {
	return physics_ticks_per_second;
}

int Engine::get_effective_physics_ticks_per_second() const {
	return effective_physics_ticks_per_second;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
	_update_derived();
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame;
}

int Engine::get_effective_max_physics_steps_per_frame() const {
	return effective_max_physics_steps_per_frame;
}

void Engine::set_max_fps(int p_fps) {
	max_fps = p_fps > 0 ? p_fps : 0;
	// The rendering device takes the cap for its swap chains once one exists;
	// this build carries no rendering-device driver.
}

int Engine::get_max_fps() const {
	return max_fps;
}

void Engine::set_audio_output_latency(int p_msec) {
	audio_output_latency = p_msec > 0 ? p_msec : 1;
}

int Engine::get_audio_output_latency() const {
	return audio_output_latency;
}

double Engine::get_frames_per_second() const {
	return frames_per_second;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	// NaN compares false and is kept as given.
	physics_jitter_fix = p_threshold < 0 ? 0.0 : p_threshold;
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix;
}

void Engine::set_frame_delay(uint32_t p_msec) {
	frame_delay = p_msec;
}

uint32_t Engine::get_frame_delay() const {
	return frame_delay;
}

void Engine::set_time_scale(double p_scale) {
	time_scale = p_scale;
	_update_derived();
}

double Engine::get_time_scale() const {
	return time_suspended ? 0.0 : time_scale;
}

void Engine::set_game_speed_scale(double p_scale) {
	game_speed_scale = p_scale;
	_update_derived();
}

double Engine::get_effective_time_scale() const {
	return time_suspended ? 0.0 : effective_time_scale;
}

void Engine::set_time_suspended(bool p_suspended) {
	time_suspended = p_suspended;
}

uint64_t Engine::get_frames_drawn() {
	return frames_drawn;
}

void Engine::increment_frames_drawn() {
	server_syncs = frame_server_synced ? server_syncs + 1 : 0;
	frame_server_synced = false;
	frames_drawn++;
}

bool Engine::notify_server_sync() {
	frame_server_synced = true;
	return server_syncs > 5;
}

void Engine::set_print_to_stdout(bool p_enabled) {
	::print_to_stdout = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return ::print_to_stdout;
}

void Engine::set_print_error_messages(bool p_enabled) {
	::print_error_messages = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return ::print_error_messages;
}

void Engine::print_header(const String &p_string) const {
	if (printing_header) {
		__print_line(p_string);
	}
}

void Engine::print_header_rich(const String &p_string) const {
	if (printing_header) {
		print_rich(p_string);
	}
}

// Singleton registry.

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	if (p_singleton.ptr != nullptr && p_singleton.ptr->is_ref_counted()) {
		WARN_PRINT(vformat("RefCounted singleton '%s' will be disallowed soon; raw pointer will dangle when last Ref is released. Use Object singleton.", p_singleton.name));
	}
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	const HashMap<StringName, Object *>::ConstIterator E = singleton_ptrs.find(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	if (editor_hint || !is_singleton_editor_only(p_name)) {
		return E->value;
	}
	ERR_FAIL_V_MSG(nullptr, vformat("Can't retrieve singleton '%s' outside of editor.", p_name));
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			singleton_ptrs.erase(p_name);
			return;
		}
	}
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &entry : singletons) {
		if (entry.name == p_name && entry.user_created) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &entry : singletons) {
		if (entry.name == p_name && entry.editor_only) {
			return true;
		}
	}
	return false;
}

void Engine::get_singletons(List<Singleton> *p_singletons) {
	for (const Singleton &entry : singletons) {
		if (entry.editor_only && !editor_hint) {
			continue;
		}
		p_singletons->push_back(entry);
	}
}

// Build information.

Dictionary Engine::get_version_info() const {
	Dictionary info;
	info["major"] = ZORVO_VERSION_MAJOR;
	info["minor"] = ZORVO_VERSION_MINOR;
	info["patch"] = ZORVO_VERSION_PATCH;
	info["hex"] = ZORVO_VERSION_HEX;
	info["status"] = ZORVO_VERSION_STATUS;
	info["build"] = ZORVO_VERSION_BUILD;
	const String hash = String::from_utf8(zorvo_build_hash());
	info["hash"] = hash.is_empty() ? String("unknown") : hash;
	info["timestamp"] = zorvo_build_timestamp();

	String text = String(info["major"]) + "." + String(info["minor"]);
	if (int64_t(info["patch"]) != 0) {
		text += "." + String(info["patch"]);
	}
	text += "-" + String(info["status"]) + " (" + String(info["build"]) + ")";
	info["string"] = text;
	return info;
}

static Array _name_list(const char *const *p_names) {
	Array list;
	for (int i = 0; p_names[i] != nullptr; i++) {
		list.push_back(String::from_utf8(p_names[i]));
	}
	return list;
}

Dictionary Engine::get_author_info() const {
	Dictionary info;
	info["lead_developers"] = _name_list(AUTHORS_LEAD_DEVELOPERS);
	info["project_managers"] = _name_list(AUTHORS_PROJECT_MANAGERS);
	info["founders"] = _name_list(AUTHORS_FOUNDERS);
	info["developers"] = _name_list(AUTHORS_DEVELOPERS);
	return info;
}

Dictionary Engine::get_donor_info() const {
	Dictionary info;
	info["patrons"] = _name_list(DONORS_PATRONS);
	info["platinum_sponsors"] = _name_list(DONORS_SPONSORS_PLATINUM);
	info["gold_sponsors"] = _name_list(DONORS_SPONSORS_GOLD);
	info["silver_sponsors"] = _name_list(DONORS_SPONSORS_SILVER);
	info["diamond_members"] = _name_list(DONORS_MEMBERS_DIAMOND);
	info["titanium_members"] = _name_list(DONORS_MEMBERS_TITANIUM);
	info["platinum_members"] = _name_list(DONORS_MEMBERS_PLATINUM);
	info["gold_members"] = _name_list(DONORS_MEMBERS_GOLD);
	return info;
}

Array Engine::get_copyright_info() const {
	Array components;
	components.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (int component_index = 0; component_index < COPYRIGHT_INFO_COUNT; component_index++) {
		const ComponentCopyright &component = COPYRIGHT_INFO[component_index];
		Dictionary component_dict;
		component_dict["name"] = String::from_utf8(component.name);
		Array parts;
		for (int part_index = 0; part_index < component.part_count; part_index++) {
			const ComponentCopyrightPart &part = component.parts[part_index];
			Dictionary part_dict;
			Array files;
			for (int i = 0; i < part.file_count; i++) {
				files.push_back(String::from_utf8(part.files[i]));
			}
			Array copyright;
			for (int i = 0; i < part.copyright_count; i++) {
				copyright.push_back(String::from_utf8(part.copyright_statements[i]));
			}
			part_dict["files"] = files;
			part_dict["copyright"] = copyright;
			part_dict["license"] = String::from_utf8(part.license);
			parts.push_back(part_dict);
		}
		component_dict["parts"] = parts;
		components.push_back(component_dict);
	}
	return components;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (int i = 0; i < LICENSE_COUNT_TOTAL; i++) {
		licenses[String::from_utf8(LICENSE_NAME_TABLE[i])] = String::from_utf8(LICENSE_BODY_TABLE[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String::from_utf8(ZORVO_LICENSE_TEXT);
}

String Engine::get_architecture_name() const {
	return "x86_64";
}
