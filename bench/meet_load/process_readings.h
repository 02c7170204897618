#pragma once
// What /proc tells of a process and of the machine: memory, processor time, load, and the
// open-file limit.

#include <sys/types.h>

#include <string>

namespace vesk::meet_load {

struct MemoryReading {
  // Resident in all, its high-water mark, and the anonymous part (heap, stacks): KiB, -1 if
  // the process is gone.
  long resident_kib = -1;
  long peak_resident_kib = -1;
  long anonymous_kib = -1;
};

MemoryReading read_memory(pid_t pid);

// User and system time of the whole process (every thread) so far, in seconds; -1 if gone.
double processor_seconds(pid_t pid);

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them, and how
// much of the last 10 s tasks waited for a processor.
std::string load_averages();

// The kernel's machine-wide TCP counters since boot (/proc/net/netstat) that tell of segments
// lost on the way: a connection dropped at a full accept queue (its client tries again after a
// second, then two, four...), a SYN sent again, a retransmission timer that fired.
struct TcpTroubles {
  long listen_overflows = 0;
  long syn_retransmits = 0;
  long timeouts = 0;
};

TcpTroubles tcp_troubles();

// Raises the soft limit to the hard one; returns the limit now in force.
long raise_open_file_limit();

}  // namespace vesk::meet_load
