#include "core/templates/command_queue_mt.h"

thread_local bool CommandQueueMT::thread_is_flushing = false;

void CommandQueueMT::_wait_for_sync() {
	issued_syncs++;
	sync_waiters++;
	const uint32_t goal = issued_syncs;
	while (completed_syncs < goal) {
		sync_signal.wait(lock);
	}
	sync_waiters--;
	if (completed_syncs == issued_syncs && sync_waiters == 0) {
		completed_syncs = 0;
		issued_syncs = 0;
	}
}

void CommandQueueMT::flush() {
	if (thread_is_flushing) {
		return;
	}
	thread_is_flushing = true;
	lock.lock();

	if (read_position != 0) {
		// Another thread is running this queue: let it run our barrier, after
		// everything queued before this call.
		lock.unlock();
		barrier();
		thread_is_flushing = false;
		return;
	}

	uint64_t position = 0;
	while (position < buffer.size()) {
		uint64_t size;
		memcpy(&size, buffer.ptr() + position, sizeof(uint64_t));
		read_position = position + sizeof(uint64_t);

		// Run from a private copy: the block may be reallocated by pushes made
		// while the lock is released below.
		alignas(COMMAND_ALIGNMENT) uint8_t area[MAX_COMMAND_SIZE];
		memcpy(area, buffer.ptr() + read_position, size);
		CommandBase *command = reinterpret_cast<CommandBase *>(area);

		lock.unlock();
		command->run();
		lock.lock();

		if (command->synchronous) {
			completed_syncs++;
			lock.unlock();
			sync_signal.notify_all();
			lock.lock();
		}

		// Waiters are already awake; their argument copies go now.
		command->~CommandBase();

		read_position += size;
		position = read_position;
	}

	buffer.clear();
	has_pending.store(false);
	read_position = 0;
	if (completed_syncs == issued_syncs && sync_waiters == 0) {
		completed_syncs = 0;
		issued_syncs = 0;
	}

	thread_is_flushing = false;
	lock.unlock();
}

CommandQueueMT::CommandQueueMT() {
	buffer.reserve(INITIAL_BUFFER_CAPACITY);
}
