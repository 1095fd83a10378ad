#include "core/os/memory.h"

#include <cstdlib>
#include <cstring>

// Constant-initialised, so blocks allocated during any unit's static
// initialisation are counted too.
constinit std::atomic<uint64_t> Memory::mem_usage{ 0 };
constinit std::atomic<uint64_t> Memory::max_usage{ 0 };

constinit _GlobalNil _global_nil = { 1, &_global_nil, &_global_nil, &_global_nil };

void *operator new(size_t p_size, const char *p_description) {
	(void)p_description;
	void *mem = Memory::alloc_static(p_size, false);
	// memnew has no failure result: the caller would construct into null.
	CRASH_COND_MSG(mem == nullptr, "Out of memory");
	return mem;
}

void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) {
	void *mem = p_allocfunc(p_size);
	CRASH_COND_MSG(mem == nullptr, "Out of memory");
	return mem;
}

void operator delete(void *p_mem, const char *p_description) {
	(void)p_description;
	Memory::free_static(p_mem, false);
}

void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) {
	(void)p_allocfunc;
	Memory::free_static(p_mem, false);
}

void Memory::_count_increase(uint64_t p_bytes) {
	uint64_t new_usage = mem_usage.fetch_add(p_bytes, std::memory_order_relaxed) + p_bytes;
	uint64_t peak = max_usage.load(std::memory_order_relaxed);
	while (peak < new_usage && !max_usage.compare_exchange_weak(peak, new_usage, std::memory_order_relaxed)) {
		// compare_exchange_weak reloaded `peak`; try again while still below.
	}
}

static void *_alloc_counted(size_t p_bytes, bool p_zeroed) {
	if (unlikely(p_bytes > SIZE_MAX - Memory::DATA_OFFSET)) {
		return nullptr; // Adding the header would wrap around.
	}
	const size_t total = p_bytes + Memory::DATA_OFFSET;
	return p_zeroed ? calloc(1, total) : malloc(total);
}

void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	(void)p_pad_align; // Every block gets the header, whatever the flag says.
	uint8_t *mem = static_cast<uint8_t *>(_alloc_counted(p_bytes, false));
	ERR_FAIL_NULL_V(mem, nullptr);
	*reinterpret_cast<uint64_t *>(mem + SIZE_OFFSET) = p_bytes;
	_count_increase(p_bytes);
	return mem + DATA_OFFSET;
}

void *Memory::alloc_static_zeroed(size_t p_bytes, bool p_pad_align) {
	(void)p_pad_align;
	uint8_t *mem = static_cast<uint8_t *>(_alloc_counted(p_bytes, true));
	if (unlikely(mem == nullptr)) {
		// Reported under the name of the allocation it is a form of.
		_err_print_error("alloc_static", __FILE__, __LINE__, "Parameter \"mem\" is null.", "");
		return nullptr;
	}
	*reinterpret_cast<uint64_t *>(mem + SIZE_OFFSET) = p_bytes;
	_count_increase(p_bytes);
	return mem + DATA_OFFSET;
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}

	uint8_t *mem = static_cast<uint8_t *>(p_memory) - DATA_OFFSET;
	uint64_t *s = reinterpret_cast<uint64_t *>(mem + SIZE_OFFSET);
	const uint64_t old_size = *s;

	if (p_bytes > old_size) {
		_count_increase(p_bytes - old_size);
	} else {
		mem_usage.fetch_sub(old_size - p_bytes, std::memory_order_relaxed);
	}

	if (p_bytes == 0) {
		free(mem);
		return nullptr;
	}

	// The header and the counter record the new size before the resize, so a
	// later free of the old block (when the resize fails) keeps them balanced.
	*s = p_bytes;
	uint8_t *new_mem = nullptr;
	if (likely(p_bytes <= SIZE_MAX - DATA_OFFSET)) {
		new_mem = static_cast<uint8_t *>(realloc(mem, p_bytes + DATA_OFFSET));
	}
	if (unlikely(new_mem == nullptr)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"mem\" is null.", "");
		return nullptr;
	}
	*reinterpret_cast<uint64_t *>(new_mem + SIZE_OFFSET) = p_bytes;
	return new_mem + DATA_OFFSET;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
	(void)p_pad_align;
	ERR_FAIL_NULL(p_ptr);
	uint8_t *mem = static_cast<uint8_t *>(p_ptr) - DATA_OFFSET;
	const uint64_t size = *reinterpret_cast<uint64_t *>(mem + SIZE_OFFSET);
	mem_usage.fetch_sub(size, std::memory_order_relaxed);
	free(mem);
}

void *Memory::alloc_aligned(size_t p_bytes, size_t p_alignment) {
	// The 4 bytes in front of the caller's pointer hold its distance from the
	// start of the system block.
	if (p_bytes > SIZE_MAX - p_alignment - sizeof(uint32_t) + 1) {
		return nullptr;
	}
	void *p1 = malloc(p_bytes + p_alignment - 1 + sizeof(uint32_t));
	if (p1 == nullptr) {
		return nullptr;
	}
	const uintptr_t start = reinterpret_cast<uintptr_t>(p1);
	const uintptr_t aligned = (start + sizeof(uint32_t) + p_alignment - 1) & ~(uintptr_t(p_alignment) - 1);
	void *p2 = reinterpret_cast<void *>(aligned);
	const uint32_t offset = uint32_t(aligned - start);
	memcpy(static_cast<uint8_t *>(p2) - sizeof(uint32_t), &offset, sizeof(offset));
	return p2;
}

void *Memory::realloc_aligned(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment) {
	if (p_memory == nullptr) {
		return alloc_aligned(p_bytes, p_alignment);
	}
	void *ret = alloc_aligned(p_bytes, p_alignment);
	if (ret) {
		memcpy(ret, p_memory, p_prev_bytes < p_bytes ? p_prev_bytes : p_bytes);
	}
	free_aligned(p_memory);
	return ret;
}

void Memory::free_aligned(void *p_memory) {
	uint32_t offset;
	memcpy(&offset, static_cast<uint8_t *>(p_memory) - sizeof(uint32_t), sizeof(offset));
	free(static_cast<uint8_t *>(p_memory) - offset);
}

uint64_t Memory::get_usage() {
	return mem_usage.load(std::memory_order_relaxed);
}

uint64_t Memory::get_peak_usage() {
	return max_usage.load(std::memory_order_relaxed);
}

int64_t Memory::get_available() {
	return -1;
}

uint64_t get_static_memory_usage() {
	return Memory::get_usage();
}

uint64_t get_static_memory_peak_usage() {
	return Memory::get_peak_usage();
}
