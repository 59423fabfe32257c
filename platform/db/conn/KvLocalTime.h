#pragma once
// Date-times the server sends without a zone (timestamp) are the local wall
// time: they become QDateTime values in local time, as QDateTime(date, time)
// makes them everywhere else in the program.
//
// Building a local-time value asks the C library for the zone's offset, and
// glibc, while TZ is unset, looks at the zone file (/etc/localtime) again on
// every such call: a file-system call per value read. kvPinLocalTimeZone
// sets TZ to ":/etc/localtime" when it is unset: the same zone, read once by
// the C library (Qt reads that value as the system zone). A TZ given by the
// user is left alone. The connection and the dataset call it when they are
// made, on the thread that makes them (as the program starts, before worker
// threads read the environment); a change of the machine's zone while the
// program runs is then seen at its next start.

void kvPinLocalTimeZone();
