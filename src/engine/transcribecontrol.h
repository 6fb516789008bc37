#pragma once
// The cancellation token of one transcription or speaker detection is the
// core one (TaskControl, src/core/backgroundtask.h), shared by every stage of
// the run: the child-process runner registers a running child with it, so
// that a cancellation from the GUI thread terminates it; the decoders and the
// recognizer look at it; downloads and the archive installer end on it.
// TranscribeControl is that token's name where a run holds it.

#include "backgroundtask.h"

#include <memory>

using TranscribeControl = TaskControl;
using TranscribeControlPtr = std::shared_ptr<TaskControl>;
