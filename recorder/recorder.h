// The command recorder: records the commands posted to the program's main
// window into a file and plays such a file back. Four entries, as the program
// imports them.
#pragma once

#include "platform/wintypes.h"

VEXTERN_C_BEGIN

// Starts recording into the file at `path` (a program path); a null path stops
// the recording in progress. Returns 1 on success, 0 on failure (file not
// created, already recording or playing, nothing to stop).
VAPI int Recorder_Record(const char* path);
// Plays the file at `path` back: its commands are posted to the main window one
// after the other, each once the previous one has been handled.
// Returns 1 when playing started (or the file holds no command), 0 when the
// file cannot be read or is not a valid recording.
VAPI int Recorder_Play(const char* path);
// Not zero while recording; 1 while playing.
VAPI extern int iRecorderRecording;
VAPI extern int iRecorderPlaying;

VEXTERN_C_END
