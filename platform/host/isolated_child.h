// isolated_child.h -- work done in a child process under limits, its result read back through a
// pipe.
//
// StartChild forks; the emulated card's memory is not handed to the child
// (it starts zeroed there: a child's work never draws). The child limits
// itself (address space: what it has at the start plus `memoryBytes`;
// processor seconds of all its threads; main stack), takes the default action
// for the break signals, runs `work` and ends with its result as exit code,
// never through the parent's exit handlers; it dies with the parent. A failed
// allocation in the child ends it at once (ChildEnd::MemoryLimit), so does an
// overflow of its main stack (ChildEnd::StackOverflow). What the work hands
// back it writes with ChildWrite; the parent reads it with ReadFromChild,
// which waits at most until the child's wall-clock deadline and, when a break
// signal or Ctrl-Break comes meanwhile, kills the child and ends the program
// through CheckBreak at once. EndChild then reaps the child and says how it
// ended.
//
// Under the address sanitizer the address space is not limited (its shadow
// memory needs far more than any limit); the other limits stay.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChildLimits {
    uint64_t memoryBytes = 0;       // address space the child may add; 0: no limit
    uint32_t cpuSeconds = 0;        // processor time; 0: no limit
    uint64_t stackBytes = 0;        // main stack at most; 0: as it is
    uint32_t wallMilliseconds = 0;  // the parent kills it then; 0: no deadline
};

enum class ChildEnd {
    Exited,         // by its own return or exit; the code in `code`
    Crashed,        // by a signal of its own fault; the signal in `code`
    MemoryLimit,    // an allocation failed
    StackOverflow,  // its main stack ran out
    TimeLimit,      // processor time used up, or killed at the deadline
    NoProcess,      // none could be started
};

struct ChildProcess {
    int pid = -1;
    int fd = -1;            // the parent's end of the pipe
    int replyFd = -1;       // the parent's end of the way back to the child
    uint64_t deadline = 0;  // host milliseconds; 0: none
    bool timedOut = false;  // killed at the deadline
};

// Starts `work(context)` in a child. False when no child could be made.
bool StartChild(const ChildLimits& limits, int (*work)(void* context), void* context,
                ChildProcess& child);

// In the child: appends `size` bytes to what the parent reads. False when the
// parent is gone. Large runs go by reference: they must stay unchanged until
// the child ends.
bool ChildWrite(const void* data, size_t size);

// In the parent: exactly `size` bytes from the child; false when the child
// ended before, or at the deadline (the child is killed then).
bool ReadFromChild(ChildProcess& child, void* data, size_t size);

// Large arrays copied straight out of the child's memory: the child says
// where they are (ChildWrite), then waits for the parent's one-byte reply,
// which says whether that worked or the child should send the arrays
// itself. False when the other side is gone; CopyFromChild is false too when
// the host does not let this process read the child's memory.
bool ChildAwaitReply(char& reply);
bool ReplyToChild(ChildProcess& child, char reply);
bool CopyFromChild(ChildProcess& child, uint64_t address, void* data, size_t size);

// Waits for the end of the child (killing it when past its deadline, or at
// once when `kill` is true) and says how it ended.
ChildEnd EndChild(ChildProcess& child, int& code, bool kill = false);

// In the parent, once everything the child sends is read: the child is left
// to end by itself (its memory may take a while to go) and reaped in the
// background.
void ReleaseChild(ChildProcess& child);

// Physical memory of the host, bytes.
uint64_t HostMemoryBytes();
