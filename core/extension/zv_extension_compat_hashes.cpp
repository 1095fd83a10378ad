#include "core/extension/zv_extension_compat_hashes.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

HashMap<StringName, LocalVector<VEDorodivazIpecialCompatHashes::Mapping>> VEDorodivazIpecialCompatHashes::mappings;

namespace {

// One row as written in the table below; hashes as unsigned decimal numbers.
struct CompatRow {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

// Rows of a class stay together and keep their order; a method may have
// several rows with different legacy hashes. Only methods whose signatures
// changed while the engine kept them callable belong here.
const CompatRow compat_rows[] = {
	{ "AESContext", "start", 3167574919u, 3122411423u },
	{ "AStar2D", "add_point", 3370185124u, 4074201818u },
	{ "AStar2D", "connect_points", 3785370599u, 3710494224u },
	{ "AStar2D", "disconnect_points", 3785370599u, 3710494224u },
	{ "AStar3D", "add_point", 2920922839u, 1038703438u },
	{ "DisplayServer", "global_menu_add_item", 3415468211u, 3616842746u },
	{ "DisplayServer", "global_menu_add_item", 3401266716u, 3616842746u },
	{ "Font", "find_variation", 1222433716u, 3344325384u },
	{ "Font", "find_variation", 1149405976u, 1851767612u },
	{ "OS", "alert", 233059325u, 1783970740u },
};

} // namespace

void VEDorodivazIpecialCompatHashes::initialize() {
	for (const CompatRow &row : compat_rows) {
		const StringName class_name(row.class_name);
		LocalVector<Mapping> &rows = mappings[class_name];
		Mapping mapping;
		mapping.method = StringName(row.method);
		mapping.legacy_hash = row.legacy_hash;
		mapping.current_hash = row.current_hash;
		rows.push_back(mapping);
	}
}

void VEDorodivazIpecialCompatHashes::add_mapping(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t p_current_hash) {
	Mapping mapping;
	mapping.method = p_method;
	mapping.legacy_hash = p_legacy_hash;
	mapping.current_hash = p_current_hash;
	mappings[p_class].push_back(mapping);
}

void VEDorodivazIpecialCompatHashes::finalize() {
	mappings.clear();
}

bool VEDorodivazIpecialCompatHashes::get_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	const LocalVector<Mapping> *rows = mappings.getptr(p_class);
	if (rows == nullptr) {
		return false;
	}
	for (const Mapping &mapping : *rows) {
		if (mapping.method == p_method && mapping.legacy_hash == p_legacy_hash) {
			*r_current_hash = mapping.current_hash;
			return true;
		}
	}
	return false;
}

bool VEDorodivazIpecialCompatHashes::get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid) {
	const LocalVector<Mapping> *rows = mappings.getptr(p_class);
	if (rows == nullptr) {
		return false;
	}
	bool found = false;
	for (const Mapping &mapping : *rows) {
		if (mapping.method != p_method) {
			continue;
		}
		if (p_check_valid) {
			bool exists = false;
			if (ClassDB::find_method_by_hash(p_class, p_method, mapping.current_hash, &exists) == nullptr) {
				// Hashes print as the unsigned values the descriptions carry.
				WARN_PRINT(vformat("Compatibility hash %d for %s::%s() mapped to non-existent hash %d in zvextension_special_compat_hashes.", int64_t(mapping.legacy_hash), p_class, p_method, int64_t(mapping.current_hash)));
				continue;
			}
		}
		r_hashes.push_back(int64_t(mapping.legacy_hash));
		found = true;
	}
	return found;
}

uint32_t VEDorodivazIpecialCompatHashes::get_row_count(const StringName &p_class) {
	const LocalVector<Mapping> *rows = mappings.getptr(p_class);
	return rows == nullptr ? 0 : rows->size();
}
