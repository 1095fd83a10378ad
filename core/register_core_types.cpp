#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/debugger/engine_profiler.h"
#include "core/extension/zorvo_instance.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_manager.h"
#include "core/extension/zv_extension_resource_loader.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/json_resource_format.h"
#include "core/io/missing_resource.h"
#include "core/io/marshalls.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/stream_peer_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_uds.h"
#include "core/io/tcp_server.h"
#include "core/io/udp_server.h"
#include "core/io/uds_server.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

// Everything below is touched only on the main thread, by the phases in
// their fixed order, so none of it needs a lock.
static Time *_time = nullptr;
static ResourceUID *resource_uid = nullptr;
static ZVExtensionManager *zvextension_manager = nullptr;
static IP *ip = nullptr;
static WorkerThreadPool *worker_thread_pool = nullptr;

static Ref<ResourceFormatLoaderCrypto> resource_loader_crypto;
static Ref<ResourceFormatLoaderJSON> resource_loader_json;
static Ref<ZVExtensionResourceLoader> resource_loader_zvextension;

static bool core_extensions_registered = false;

// The marks feed the OS layer's start-up benchmark report; without an OS
// layer (early failure, or a tool that never made one) there is nothing to
// report to.
static void _begin_mark(const char *p_what) {
	if (OS *os = OS::get_singleton()) {
		os->benchmark_begin_measure("Core", p_what);
	}
}

static void _end_mark(const char *p_what) {
	if (OS *os = OS::get_singleton()) {
		os->benchmark_end_measure("Core", p_what);
	}
}

// Every core entry is published as the engine's own: neither made by a
// script nor limited to the editor.
static void _publish_singleton(const char *p_name, Object *p_object, const char *p_class_name = nullptr) {
	Engine::get_singleton()->add_singleton(Engine::Singleton(StringName(p_name), p_object, p_class_name ? StringName(p_class_name) : StringName()));
}

void register_core_types() {
	_begin_mark("Register Types");

	// Every class record interns its name, so the table comes first.
	StringName::setup();

	register_global_constants();

	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Time>();

	_time = memnew(Time);

	Variant::register_types();

	ClassDB::register_class<ResourceFormatLoader>();

	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_class<MissingResource>();

	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<InputEventMIDI>();

	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_abstract_class<StreamPeerSocket>();
	ClassDB::register_abstract_class<SocketServer>();
	ClassDB::register_class<StreamPeerExtension>();
	ClassDB::register_class<StreamPeerBuffer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_class<StreamPeerUDS>();
	ClassDB::register_class<UDSServer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	ClassDB::register_class<PacketPeerStream>();
	ClassDB::register_class<PacketPeerUDP>();
	ClassDB::register_class<UDPServer>();

	ClassDB::register_abstract_class<WorkerThreadPool>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();

	resource_loader_crypto.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_crypto);
	resource_loader_json.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_json);

	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<ZVExtension>();
	ClassDB::register_abstract_class<ZorvoInstance>();
	ClassDB::register_abstract_class<ZVExtensionManager>();
	ClassDB::register_abstract_class<ResourceUID>();
	ClassDB::register_class<EngineProfiler>();

	resource_uid = memnew(ResourceUID);
	zvextension_manager = memnew(ZVExtensionManager);

	resource_loader_zvextension.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_zvextension);

	ClassDB::register_abstract_class<IP>();
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<ProjectSettings>();

	// Null when the platform installed no resolver; published as null then.
	ip = IP::create();

	// Plain records that extensions exchange with the engine, described in
	// the field syntax extensions parse.
	static_assert(sizeof(ObjectID) == 8);
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 2 * sizeof(float));
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", 40);

	// Becomes the pool every user reaches; its threads start later, once the
	// project's threading settings are known.
	worker_thread_pool = memnew(WorkerThreadPool(true));

	_end_mark("Register Types");
}

void register_core_settings() {
	// Read by the socket peers when they connect.
	GLOBAL_DEF_INFO(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_INFO(PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	// Read once, when a packet stream peer is made: a change needs a restart.
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16, true);
	GLOBAL_DEF_INFO(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");

	// Read by the main routine right before it starts the pool.
	GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void register_early_core_singletons() {
	_publish_singleton("ProjectSettings", ProjectSettings::get_singleton());
	_publish_singleton("Time", Time::get_singleton());
}

void register_core_extensions() {
	_begin_mark("Register Extensions");

	ZVExtension::initialize_vedorodivazi();
	zvextension_manager->load_extensions();
	zvextension_manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	// Also when the manager did nothing (recovery mode): the matching
	// deinitialisation then does nothing either.
	core_extensions_registered = true;

	_end_mark("Register Extensions");
}

void register_core_singletons() {
	_begin_mark("Register Singletons");

	_publish_singleton("IP", ip, "IP");
	_publish_singleton("TranslationServer", TranslationServer::get_singleton());
	_publish_singleton("Input", Input::get_singleton());
	_publish_singleton("ZVExtensionManager", ZVExtensionManager::get_singleton());
	_publish_singleton("ResourceUID", ResourceUID::get_singleton());
	_publish_singleton("WorkerThreadPool", worker_thread_pool);

	_end_mark("Register Singletons");
}

void unregister_core_extensions() {
	_begin_mark("Unregister Extensions");

	// A start-up that failed before the extensions were registered has
	// nothing to deinitialise, but the interface table is cleared anyway.
	if (core_extensions_registered) {
		zvextension_manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	}
	ZVExtension::finalize_vedorodivazi();

	_end_mark("Unregister Extensions");
}

void unregister_core_types() {
	_begin_mark("Unregister Types");

	// The Engine object is gone by now: the singleton registry that pointed
	// at these objects died with it.
	memdelete(worker_thread_pool);
	worker_thread_pool = nullptr;
	memdelete(zvextension_manager);
	zvextension_manager = nullptr;
	memdelete(resource_uid);
	resource_uid = nullptr;
	if (ip) {
		memdelete(ip);
		ip = nullptr;
	}

	ResourceLoader::remove_resource_format_loader(resource_loader_crypto);
	resource_loader_crypto.unref();
	ResourceLoader::remove_resource_format_loader(resource_loader_json);
	resource_loader_json.unref();
	ResourceLoader::remove_resource_format_loader(resource_loader_zvextension);
	resource_loader_zvextension.unref();

	ClassDB::cleanup_defaults();

	memdelete(_time);
	_time = nullptr;

	ObjectDB::cleanup();

	Variant::unregister_types();

	unregister_global_constants();

	ClassDB::cleanup();

	StringName::cleanup();

	_end_mark("Unregister Types");
}
