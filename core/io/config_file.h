#pragma once

// A configuration file: named sections in insertion order, each holding keys
// in insertion order with one value each. The text form has "[section]"
// header lines and "key=value" lines with values in the engine's text syntax
// for values; keys before the first header belong to the unnamed section.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class ConfigFile : public RefCounted {
	ZVCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

protected:
	static void _bind_methods();

public:
	// Stores the value, creating the section; a nil value erases the key,
	// and the section with it when that was its last key.
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// The stored value, else p_default; reports only when p_default is nil.
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	// Section names in order (for a loaded file, the order of the file).
	Vector<String> get_sections() const;
	// A section's keys in order; reports a missing section.
	Vector<String> get_section_keys(const String &p_section) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	// Replaces the object's contents with a file's: OK, the open error or
	// the parse error (keys read before a parse error stay).
	[[nodiscard]] Error load(const String &p_path);
	// Replaces the contents with configuration text, as load does a file.
	[[nodiscard]] Error parse(const String &p_data);
	// Writes the whole object, replacing the file.
	[[nodiscard]] Error save(const String &p_path);
	// The text that save writes.
	String encode_to_text() const;

	void clear();
};
