// At the end of the run the value-type tables that fixtures registered with
// Variant::register_types are released, as engine shutdown does, so their
// interned names are returned before the name pool checks for leaks at exit.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace {

class VariantTablesRelease : public testing::Environment {
public:
	void TearDown() override {
		if (StringName::is_configured()) {
			Variant::unregister_types();
		}
	}
};

testing::Environment *const variant_tables_release = testing::AddGlobalTestEnvironment(new VariantTablesRelease);

} // namespace
