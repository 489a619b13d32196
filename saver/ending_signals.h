#pragma once

namespace saver {

// Lets SIGTERM, SIGINT and SIGHUP end the process at once, by the signal
// itself, as display programs end: whatever it is doing, even waiting on a
// server another client holds, with no teardown (the server frees what a
// closed connection held). XScreenSaver, which sends SIGTERM only once, then
// logs a normal end. Undoes an ignored or blocked state inherited from the
// parent (a shell's background job starts with SIGINT ignored).
void EndOnSignals();

}  // namespace saver
