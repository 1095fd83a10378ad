#pragma once

// CallQueue: work to run later, in the order it was queued (calls of a
// Callable, notifications and property assignments). Messages are written in
// place into 4096-byte pages that are kept and reused across flushes.
// MessageQueue: the main thread's CallQueue, plus a per-thread override.

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

#include <cstdint>

class Object;
class StringName;
class Variant;

class CallQueue {
public:
	enum {
		PAGE_SIZE_BYTES = 4096,
	};

	struct Page {
		uint8_t data[PAGE_SIZE_BYTES] = {};
	};

	// Thread-safe on its own; a queue's lock is never held for it.
	typedef PagedAllocator<Page, true> Allocator;

private:
	enum {
		TYPE_CALL = 0,
		TYPE_NOTIFICATION = 1,
		TYPE_SET = 2,
		FLAG_NULL_TARGET_OK = 1 << 13,
		FLAG_SHOW_ERROR = 1 << 14,
		FLAG_MASK = FLAG_NULL_TARGET_OK - 1,
	};

	// Header of one queued item; its values follow it in the page. 24 bytes.
	struct Message {
		Callable callable;
		int16_t type = 0;
		// Values behind the header; the notification number for a notification.
		int16_t arg_count = 0;
	};

	Mutex mutex;
	Allocator *allocator = nullptr;
	bool shared_allocator = false;
	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	uint32_t pages_used = 0;
	bool flushing = false;
	// While flushing: where the running message lies; what comes before it is destroyed.
	uint32_t flush_page = 0;
	uint32_t flush_offset = 0;
	String error_text;

	void _lock();
	void _unlock();
	void _ensure_first_page();
	void _add_page();
	// Destroys the values (unless a notification) and the callable of a message.
	static void _destroy_message(Message *p_message);
	static uint32_t _message_size(const Message *p_message);
	void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);

public:
	// Without an allocator the queue makes its own, taking 16 pages at a time.
	explicit CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();

	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;

	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);

	// Runs everything queued, including what the running messages queue.
	// ERR_BUSY when a flush of this queue is already running.
	Error flush();
	// Destroys everything queued without running it.
	void clear();
	// Prints what is queued; changes nothing.
	void statistics();

	bool has_messages() const;
	bool is_flushing() const { return flushing; }
	// High-water mark: every page the queue ever took, in bytes.
	int get_max_buffer_usage() const;
	uint32_t get_pages_used() const { return pages_used; }
	uint32_t get_max_pages() const { return max_pages; }
};

class MessageQueue : public CallQueue {
	friend class CallQueue;

	static MessageQueue *main_singleton;
	static thread_local CallQueue *thread_singleton;

public:
	// 32 MiB worth of pages.
	static constexpr int DEFAULT_MAX_SIZE_MB = 32;

	// The calling thread's override when it installed one, else the main queue.
	static CallQueue *get_singleton();
	// Installs (or with null removes) the calling thread's own queue.
	static void set_thread_singleton_override(CallQueue *p_thread_singleton);
	static CallQueue *get_main_singleton() { return main_singleton; }

	MessageQueue();
	// For start-up code that already read the size limit.
	explicit MessageQueue(int p_max_size_mb);
	~MessageQueue() override;
};
