#include "core/object/message_queue.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <new>

static_assert(alignof(Variant) <= 8, "values are placed behind 8-byte aligned headers");

static String _signed_id_text(ObjectID p_id) {
	return String::num_int64(int64_t(uint64_t(p_id)));
}

// ---------------------------------------------------------------------------
// CallQueue

void CallQueue::_lock() {
	if (this != MessageQueue::thread_singleton) {
		mutex.lock();
	}
}

void CallQueue::_unlock() {
	if (this != MessageQueue::thread_singleton) {
		mutex.unlock();
	}
}

void CallQueue::_ensure_first_page() {
	if (pages.is_empty()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
		pages_used = 1;
	}
}

void CallQueue::_add_page() {
	// A page left over from an earlier flush is reused before a new one is taken.
	if (pages_used == page_bytes.size()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
	}
	page_bytes[pages_used] = 0;
	pages_used++;
}

uint32_t CallQueue::_message_size(const Message *p_message) {
	if ((p_message->type & FLAG_MASK) == TYPE_NOTIFICATION) {
		return sizeof(Message);
	}
	return sizeof(Message) + sizeof(Variant) * uint32_t(p_message->arg_count);
}

void CallQueue::_destroy_message(Message *p_message) {
	if ((p_message->type & FLAG_MASK) != TYPE_NOTIFICATION) {
		Variant *args = reinterpret_cast<Variant *>(p_message + 1);
		for (int i = 0; i < p_message->arg_count; i++) {
			args[i].~Variant();
		}
	}
	p_message->~Message();
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant) * uint32_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, String("Message is too large to fit on a page (") + String::num_int64(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	_lock();
	_ensure_first_page();

	if (page_bytes[pages_used - 1] + room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_used == max_pages) {
			print_error(String("Failed method: ") + String(p_callable) + ". Message queue out of memory. " + error_text);
			statistics();
			_unlock();
			return ERR_OUT_OF_MEMORY;
		}
		_add_page();
	}

	Page *page = pages[pages_used - 1];
	uint8_t *buffer_end = &page->data[page_bytes[pages_used - 1]];
	Message *msg = ::new (buffer_end) Message;
	msg->arg_count = int16_t(p_argcount);
	msg->callable = p_callable;
	msg->type = TYPE_CALL;
	if (p_show_error) {
		msg->type |= FLAG_SHOW_ERROR;
	}
	// Static methods and custom callables without an object still run.
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		msg->type |= FLAG_NULL_TARGET_OK;
	}

	Variant *values = reinterpret_cast<Variant *>(msg + 1);
	for (int i = 0; i < p_argcount; i++) {
		::new (&values[i]) Variant(*p_args[i]);
	}

	page_bytes[pages_used - 1] += room_needed;
	_unlock();
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);

	_lock();
	_ensure_first_page();

	const uint32_t room_needed = sizeof(Message);
	if (page_bytes[pages_used - 1] + room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_used == max_pages) {
			print_error(String("Failed notification: ") + String::num_int64(p_notification) + " target ID: " + _signed_id_text(p_id) + ". Message queue out of memory. " + error_text);
			statistics();
			_unlock();
			return ERR_OUT_OF_MEMORY;
		}
		_add_page();
	}

	Page *page = pages[pages_used - 1];
	Message *msg = ::new (&page->data[page_bytes[pages_used - 1]]) Message;
	msg->type = TYPE_NOTIFICATION;
	msg->callable = Callable(p_id, StringName("notification"));
	// The field keeps only the low 16 bits of larger numbers.
	msg->arg_count = int16_t(p_notification);

	page_bytes[pages_used - 1] += room_needed;
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	return push_notification(p_object->get_instance_id(), p_notification);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	_lock();
	_ensure_first_page();

	const uint32_t room_needed = sizeof(Message) + sizeof(Variant);
	if (page_bytes[pages_used - 1] + room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_used == max_pages) {
			String type;
			Object *object = ObjectDB::get_instance(p_id);
			if (object) {
				type = object->get_class();
			}
			print_error(String("Failed set: ") + type + ": " + String(p_prop) + " target ID: " + _signed_id_text(p_id) + ". Message queue out of memory. " + error_text);
			statistics();
			_unlock();
			return ERR_OUT_OF_MEMORY;
		}
		_add_page();
	}

	Page *page = pages[pages_used - 1];
	Message *msg = ::new (&page->data[page_bytes[pages_used - 1]]) Message;
	msg->type = TYPE_SET;
	msg->arg_count = 1;
	msg->callable = Callable(p_id, p_prop);
	::new (reinterpret_cast<Variant *>(msg + 1)) Variant(p_value);

	page_bytes[pages_used - 1] += room_needed;
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	// A message fits in one page, which bounds its argument count.
	const Variant *argptrs_storage[(PAGE_SIZE_BYTES - sizeof(Message)) / sizeof(Variant) + 1];
	const Variant **argptrs = p_argcount ? argptrs_storage : nullptr;
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i] = &p_args[i];
	}

	Callable::CallError ce;
	Variant ret;
	p_callable.callp(argptrs, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT(String("Error calling deferred method: ") + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();

	if (pages.is_empty()) {
		// Nothing was ever queued.
		_unlock();
		return OK;
	}
	if (flushing) {
		_unlock();
		return ERR_BUSY;
	}
	flushing = true;

	uint32_t i = 0;
	uint32_t offset = 0;

	// pages_used and page_bytes are read again after every message: what the
	// running messages queue runs in this same flush, after the rest.
	while (i < pages_used && offset < page_bytes[i]) {
		Page *page = pages[i];
		Message *message = reinterpret_cast<Message *>(&page->data[offset]);
		const uint32_t advance = _message_size(message);

		Object *target = message->callable.get_object();
		flush_page = i;
		flush_offset = offset;

		// Unlocked while the message runs, so it can queue more work.
		_unlock();

		switch (message->type & FLAG_MASK) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_TARGET_OK)) {
					const Variant *args = reinterpret_cast<const Variant *>(message + 1);
					_call_function(message->callable, args, message->arg_count, message->type & FLAG_SHOW_ERROR);
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					target->notification(message->arg_count);
				}
			} break;
			case TYPE_SET: {
				if (target) {
					const Variant *value = reinterpret_cast<const Variant *>(message + 1);
					target->set(message->callable.get_method(), *value);
				}
			} break;
		}

		_destroy_message(message);

		_lock();

		offset += advance;
		if (offset == page_bytes[i]) {
			i++;
			offset = 0;
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;

	flushing = false;
	_unlock();
	return OK;
}

void CallQueue::clear() {
	_lock();

	if (pages.is_empty()) {
		_unlock();
		return;
	}

	uint32_t i = 0;
	uint32_t offset = 0;
	while (i < pages_used && offset < page_bytes[i]) {
		Message *message = reinterpret_cast<Message *>(&pages[i]->data[offset]);
		const uint32_t advance = _message_size(message);
		_destroy_message(message);

		offset += advance;
		if (offset == page_bytes[i]) {
			i++;
			offset = 0;
		}
	}

	pages_used = 1;
	page_bytes[0] = 0;

	_unlock();
}

void CallQueue::statistics() {
	_lock();

	// Counted per key, reported in the order each key was first seen.
	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	LocalVector<Callable> call_keys;
	LocalVector<int> call_count;
	int null_count = 0;

	// A report asked for while a flush runs (the out-of-memory path of a
	// running message) skips the messages already run and destroyed.
	uint32_t i = flushing ? flush_page : 0;
	uint32_t offset = flushing ? flush_offset : 0;
	while (i < pages_used && i < page_bytes.size() && offset < page_bytes[i]) {
		const Message *message = reinterpret_cast<const Message *>(&pages[i]->data[offset]);
		const uint32_t advance = _message_size(message);

		const Object *target = message->callable.get_object();
		bool counted = false;
		switch (message->type & FLAG_MASK) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_TARGET_OK)) {
					uint32_t k = 0;
					while (k < call_keys.size() && call_keys[k] != message->callable) {
						k++;
					}
					if (k == call_keys.size()) {
						call_keys.push_back(message->callable);
						call_count.push_back(0);
					}
					call_count[k]++;
					counted = true;
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					int *count = notify_count.getptr(message->arg_count);
					if (count) {
						(*count)++;
					} else {
						notify_count.insert(message->arg_count, 1);
					}
					counted = true;
				}
			} break;
			case TYPE_SET: {
				if (target) {
					const StringName prop = message->callable.get_method();
					int *count = set_count.getptr(prop);
					if (count) {
						(*count)++;
					} else {
						set_count.insert(prop, 1);
					}
					counted = true;
				}
			} break;
		}
		if (!counted) {
			print_line("Object was deleted while awaiting a callback.");
			null_count++;
		}

		offset += advance;
		if (offset == page_bytes[i]) {
			i++;
			offset = 0;
		}
	}

	print_line(String("TOTAL PAGES: ") + String::num_int64(pages_used) + " (" + String::num_int64(int64_t(pages_used) * PAGE_SIZE_BYTES) + " bytes).");
	print_line(String("NULL count: ") + String::num_int64(null_count) + ".");
	for (const KeyValue<StringName, int> &E : set_count) {
		print_line(String("SET ") + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (uint32_t k = 0; k < call_keys.size(); k++) {
		print_line(String("CALL ") + String(call_keys[k]) + ": " + String::num_int64(call_count[k]) + ".");
	}
	for (const KeyValue<int, int> &E : notify_count) {
		print_line(String("NOTIFY ") + String::num_int64(E.key) + ": " + String::num_int64(E.value) + ".");
	}

	_unlock();
}

bool CallQueue::has_messages() const {
	if (pages_used == 0) {
		return false;
	}
	if (pages_used > 1) {
		return true;
	}
	return page_bytes[0] > 0;
}

int CallQueue::get_max_buffer_usage() const {
	return int(pages.size()) * PAGE_SIZE_BYTES;
}

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		shared_allocator = true;
	} else {
		allocator = memnew(Allocator(16));
		shared_allocator = false;
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	for (Page *page : pages) {
		allocator->free(page);
	}
	if (!shared_allocator) {
		memdelete(allocator);
	}
}

// ---------------------------------------------------------------------------
// MessageQueue

MessageQueue *MessageQueue::main_singleton = nullptr;
thread_local CallQueue *MessageQueue::thread_singleton = nullptr;

CallQueue *MessageQueue::get_singleton() {
	return thread_singleton ? thread_singleton : main_singleton;
}

void MessageQueue::set_thread_singleton_override(CallQueue *p_thread_singleton) {
	thread_singleton = p_thread_singleton;
}

MessageQueue::MessageQueue() :
		MessageQueue(DEFAULT_MAX_SIZE_MB) {
}

MessageQueue::MessageQueue(int p_max_size_mb) :
		CallQueue(nullptr, uint32_t(p_max_size_mb) * 256, "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	// A second queue that was refused never became the main one.
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
