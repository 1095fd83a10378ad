#pragma once

// MissingResource: stands in for a resource whose class this build cannot
// instantiate, so a file using it still loads and saves back unchanged. It
// keeps the real class name and the property values read for it; while
// recording, every assignment adds an entry, afterwards only the recorded
// names can be changed.

#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class MissingResource : public Resource {
	ZVCLASS(MissingResource, Resource);

	// Insertion-ordered, so the property list follows the file's order.
	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	static void _bind_methods();

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	void set_original_class(const String &p_name);
	String get_original_class() const;
	void set_recording_properties(bool p_enable);
	bool is_recording_properties() const;

	// Savers write the placeholder under the class it replaces.
	String get_class_name_for_saving() const override { return get_original_class(); }

	MissingResource() {}
};
