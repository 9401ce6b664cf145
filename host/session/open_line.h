#pragma once

// A line without its end on stderr, such as a progress line rewritten in
// place: whatever else writes to stderr ends it first, so that it starts on
// a line of its own.

// Says whether such a line is on stderr now.
void noteOpenLine(bool open);

// Ends the open line, if there is one. Async-signal-safe.
void endOpenLine();
