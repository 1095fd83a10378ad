// The project caches: the global script class list read lazily from its
// file, saved and reloaded into the script class registry, and the scene
// groups cache merged from and written to its file.

#include "core/config/project_caches.h"

#include "core/object/script_language_registry.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProjectCachesTest : public ScratchFolderTest {
protected:
	ProjectCaches caches;

	ProjectCachesTest() :
			ScratchFolderTest("zorvo_project_caches_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		caches.set_project_data_path(path());
	}
	void TearDown() override {
		ScriptLanguageRegistry::global_classes_clear();
		caches = ProjectCaches();
		ScratchFolderTest::TearDown();
	}

	static Dictionary class_entry(const char *p_class, const char *p_base, bool p_abstract, bool p_tool) {
		Dictionary entry;
		entry["class"] = StringName(p_class);
		entry["language"] = StringName("ZVScript");
		entry["path"] = String("res://") + p_class + ".zv";
		entry["base"] = StringName(p_base);
		entry["icon"] = "";
		entry["is_abstract"] = p_abstract;
		entry["is_tool"] = p_tool;
		return entry;
	}

	static std::vector<std::string> class_names(const Array &p_list) {
		std::vector<std::string> names;
		for (int i = 0; i < int(p_list.size()); i++) {
			names.push_back(u8(Dictionary(p_list[i])["class"]));
		}
		return names;
	}

	static HashSet<StringName> groups(std::initializer_list<const char *> p_names) {
		HashSet<StringName> set;
		for (const char *name : p_names) {
			set.insert(StringName(name));
		}
		return set;
	}

	static std::vector<std::string> names_of(const HashSet<StringName> &p_set) {
		std::vector<std::string> names;
		for (const StringName &name : p_set) {
			names.push_back(u8(name));
		}
		return names;
	}
};

TEST_F(ProjectCachesTest, PathsJoinTheProjectDataFolder) {
	caches.set_project_data_path("res://.zorvo");
	EXPECT_EQ(u8(caches.get_global_class_list_path()), "res://.zorvo/global_script_class_cache.cfg");
	EXPECT_EQ(u8(caches.get_scene_groups_cache_path()), "res://.zorvo/scene_groups_cache.cfg");
}

TEST_F(ProjectCachesTest, ClassListIsReadOnceFromTheFile) {
	// No file: an empty typed list, nothing reported, and the file is not
	// looked at again.
	EXPECT_FALSE(caches.is_global_class_list_loaded());
	TypedArray<Dictionary> list;
	const std::string reports = capture_reports([&]() { list = caches.get_global_class_list(); });
	EXPECT_EQ(reports, "");
	EXPECT_EQ(list.size(), 0);
	EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_TRUE(caches.is_global_class_list_loaded());

	write_file("global_script_class_cache.cfg",
			"list=[{\n\"base\": &\"Node\",\n\"class\": &\"Player\",\n\"icon\": \"\",\n\"is_abstract\": false,\n\"is_tool\": false,\n\"language\": &\"ZVScript\",\n\"path\": \"res://player.zv\"\n}, {\"class\": &\"Enemy\"}, {\"class\": &\"Boss\"}]\n");
	EXPECT_EQ(caches.get_global_class_list().size(), 0);

	// A reload reads the file: three entries in file order.
	caches.reload_global_class_list();
	list = caches.get_global_class_list();
	EXPECT_EQ(class_names(list), (std::vector<std::string>{ "Player", "Enemy", "Boss" }));
	EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
}

TEST_F(ProjectCachesTest, BrokenFileKeepsTheCachedList) {
	Array saved;
	saved.push_back(class_entry("Player", "Node", false, false));
	caches.save_global_class_list(saved);
	write_file("global_script_class_cache.cfg", "list=[{\"class\": \n");

	// The file reader names the parse error; the cache adds nothing.
	const std::string reports = capture_reports([&]() { caches.reload_global_class_list(); });
	EXPECT_EQ(reports.rfind(" | ConfigFile parse error at ", 0), 0u) << reports;
	EXPECT_EQ(reports.find(" | ", 1), std::string::npos) << reports;
	EXPECT_EQ(class_names(caches.get_global_class_list()), (std::vector<std::string>{ "Player" }));
	EXPECT_TRUE(caches.is_global_class_list_loaded());

	// A file without the key gives an empty list.
	write_file("global_script_class_cache.cfg", "other=1\n");
	caches.reload_global_class_list();
	EXPECT_EQ(caches.get_global_class_list().size(), 0);
}

TEST_F(ProjectCachesTest, SavedListIsServedAndWritten) {
	EXPECT_EQ(caches.get_global_class_list().size(), 0);

	Array saved;
	saved.push_back(class_entry("Player", "Node", false, true));
	saved.push_back(class_entry("Shape", "Resource", true, false));
	caches.save_global_class_list(saved);

	// Served from memory: the file is replaced behind its back and not read.
	write_file("global_script_class_cache.cfg", "list=[]\n");
	EXPECT_EQ(class_names(caches.get_global_class_list()), (std::vector<std::string>{ "Player", "Shape" }));

	// Written with the key in the unnamed section, read back the same.
	caches.save_global_class_list(saved);
	const std::string text = read_file("global_script_class_cache.cfg");
	EXPECT_EQ(text.rfind("list=[", 0), 0u) << text;
	ProjectCaches other;
	other.set_project_data_path(path());
	const TypedArray<Dictionary> read = other.get_global_class_list();
	ASSERT_EQ(read.size(), 2);
	EXPECT_EQ(Dictionary(read[0]), class_entry("Player", "Node", false, true));
	EXPECT_EQ(Dictionary(read[1]), class_entry("Shape", "Resource", true, false));
}

TEST_F(ProjectCachesTest, SaveBeforeAnyReadLeavesTheNextReadToTheFile) {
	Array saved;
	saved.push_back(class_entry("Player", "Node", false, false));
	caches.save_global_class_list(saved);
	EXPECT_FALSE(caches.is_global_class_list_loaded());

	write_file("global_script_class_cache.cfg", "list=[{\"class\": &\"FromFile\"}]\n");
	EXPECT_EQ(class_names(caches.get_global_class_list()), (std::vector<std::string>{ "FromFile" }));
}

TEST_F(ProjectCachesTest, ReloadRegistersCompleteEntriesOnly) {
	Dictionary no_tool = class_entry("NoTool", "Node", false, false);
	no_tool.erase("is_tool");
	Dictionary no_icon = class_entry("NoIcon", "Node2D", true, true);
	no_icon.erase("icon");
	Array list;
	list.push_back(class_entry("Player", "Node", false, false));
	list.push_back(no_tool);
	list.push_back(no_icon);
	list.push_back(class_entry("Tool", "Resource", false, true));
	caches.save_global_class_list(list);

	const std::string reports = capture_reports([&]() { caches.reload_global_class_list(); });
	EXPECT_EQ(reports, "");

	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class(StringName("Player")));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class(StringName("NoTool")));
	ASSERT_TRUE(ScriptLanguageRegistry::is_global_class(StringName("NoIcon")));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_abstract("NoIcon"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_tool("NoIcon"));
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_base("NoIcon"), StringName("Node2D"));
	ASSERT_TRUE(ScriptLanguageRegistry::is_global_class(StringName("Tool")));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_abstract("Tool"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_tool("Tool"));
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_language(StringName("Tool")), StringName("ZVScript"));
	EXPECT_EQ(u8(ScriptLanguageRegistry::get_global_class_path("Tool")), "res://Tool.zv");
}

TEST_F(ProjectCachesTest, SceneGroupsAreSavedInCacheOrderWithoutEmptyScenes) {
	caches.add_scene_groups_cache(StringName("res://s1.tscn"), groups({ "g1", "g2" }));
	caches.add_scene_groups_cache(StringName("res://s2.tscn"), groups({}));
	caches.add_scene_groups_cache(StringName("res://s3.tscn"), groups({ "g3" }));
	caches.save_scene_groups_cache();

	EXPECT_EQ(read_file("scene_groups_cache.cfg"),
			"[res://s1.tscn]\n\ngroups=[&\"g1\", &\"g2\"]\n\n[res://s3.tscn]\n\ngroups=[&\"g3\"]\n");

	// Reading it back into an empty cache gives the two scenes with groups.
	ProjectCaches other;
	other.set_project_data_path(path());
	other.load_scene_groups_cache();
	const HashMap<StringName, HashSet<StringName>> &cache = other.get_scene_groups_cache();
	ASSERT_EQ(cache.size(), 2u);
	EXPECT_EQ(names_of(cache[StringName("res://s1.tscn")]), (std::vector<std::string>{ "g1", "g2" }));
	EXPECT_EQ(names_of(cache[StringName("res://s3.tscn")]), (std::vector<std::string>{ "g3" }));
}

TEST_F(ProjectCachesTest, EmptyCacheWritesAFileWithoutSections) {
	write_file("scene_groups_cache.cfg", "[old]\ngroups=[&\"x\"]\n");
	caches.add_scene_groups_cache(StringName("res://empty.tscn"), groups({}));
	caches.save_scene_groups_cache();
	EXPECT_EQ(read_file("scene_groups_cache.cfg"), "");
}

TEST_F(ProjectCachesTest, LoadMergesTheFileIntoTheCache) {
	caches.add_scene_groups_cache(StringName("res://kept.tscn"), groups({ "k" }));
	caches.add_scene_groups_cache(StringName("res://replaced.tscn"), groups({ "old1", "old2" }));
	write_file("scene_groups_cache.cfg",
			"[res://replaced.tscn]\ngroups=[&\"new\", &\"twice\", &\"twice\"]\n"
			"[res://added.tscn]\ngroups=[\"plain\"]\n"
			"[res://none.tscn]\ngroups=[]\n"
			"[res://missing_key.tscn]\nother=1\n");

	const std::string reports = capture_reports([&]() { caches.load_scene_groups_cache(); });
	EXPECT_EQ(reports, "");

	const HashMap<StringName, HashSet<StringName>> &cache = caches.get_scene_groups_cache();
	std::vector<std::string> scenes;
	for (const KeyValue<StringName, HashSet<StringName>> &scene : cache) {
		scenes.push_back(u8(scene.key));
	}
	// A replaced scene keeps its place; new ones follow in file order.
	EXPECT_EQ(scenes, (std::vector<std::string>{ "res://kept.tscn", "res://replaced.tscn", "res://added.tscn", "res://none.tscn", "res://missing_key.tscn" }));
	EXPECT_EQ(names_of(cache[StringName("res://kept.tscn")]), (std::vector<std::string>{ "k" }));
	EXPECT_EQ(names_of(cache[StringName("res://replaced.tscn")]), (std::vector<std::string>{ "new", "twice" }));
	EXPECT_EQ(names_of(cache[StringName("res://added.tscn")]), (std::vector<std::string>{ "plain" }));
	EXPECT_TRUE(cache[StringName("res://none.tscn")].is_empty());
	EXPECT_TRUE(cache[StringName("res://missing_key.tscn")].is_empty());
}

TEST_F(ProjectCachesTest, MissingOrBrokenGroupsFileChangesNothing) {
	caches.add_scene_groups_cache(StringName("res://a.tscn"), groups({ "g" }));

	std::string reports = capture_reports([&]() { caches.load_scene_groups_cache(); });
	EXPECT_EQ(reports, "");
	ASSERT_EQ(caches.get_scene_groups_cache().size(), 1u);

	write_file("scene_groups_cache.cfg", "[res://b.tscn]\ngroups=[&\"x\"\n");
	reports = capture_reports([&]() { caches.load_scene_groups_cache(); });
	EXPECT_EQ(reports.rfind(" | ConfigFile parse error at ", 0), 0u) << reports;
	EXPECT_EQ(reports.find(" | ", 1), std::string::npos) << reports;
	EXPECT_EQ(caches.get_scene_groups_cache().size(), 1u);
	EXPECT_FALSE(caches.get_scene_groups_cache().has(StringName("res://b.tscn")));
}

TEST_F(ProjectCachesTest, AddCopiesAndRemoveForgets) {
	HashSet<StringName> set = groups({ "a" });
	caches.add_scene_groups_cache(StringName("res://a.tscn"), set);
	set.insert(StringName("b"));
	EXPECT_EQ(names_of(caches.get_scene_groups_cache()[StringName("res://a.tscn")]), (std::vector<std::string>{ "a" }));

	caches.remove_scene_groups_cache(StringName("res://absent.tscn"));
	EXPECT_EQ(caches.get_scene_groups_cache().size(), 1u);
	caches.remove_scene_groups_cache(StringName("res://a.tscn"));
	EXPECT_TRUE(caches.get_scene_groups_cache().is_empty());
}

} // namespace
