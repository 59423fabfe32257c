#pragma once
// Settings a program makes once as it starts, before any thread is made (the
// main of every program, test and benchmark calls kvStartProcess first).
//
// kvPinLocalTimeZone: date-times the server sends without a zone (timestamp)
// are the local wall time and become QDateTime values in local time. Building
// one asks the C library for the zone's offset, and glibc, while TZ is unset,
// looks at the zone file (/etc/localtime) again on every such call: a
// file-system call per value read. It sets TZ to ":/etc/localtime" when TZ is
// unset: the same zone, read once by the C library (Qt reads that value as the
// system zone). A TZ given by the user is left alone; a change of the
// machine's zone while the program runs is seen at its next start.
//
// kvTuneHeap: a dataset of many rows takes and gives back some megabytes at a
// time (its columns and the server's result). With glibc's defaults the heap
// grows by 128 KiB per request and its free top goes back to the system at
// once, so the next fetch takes the same pages again, each with a page fault
// on first touch. The heap here grows by 16 MiB at a time, keeps up to 64 MiB
// free at its top, and blocks below 32 MiB come from the heap, not from a
// mapping of their own. A program keeps at most that much memory it no longer
// uses. GLIBC_TUNABLES set by the user win (then nothing is changed).

void kvPinLocalTimeZone();
void kvTuneHeap();
// Both of the above.
void kvStartProcess();
