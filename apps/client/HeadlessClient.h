#pragma once
// The headless client program: the "Client" scene (or a picker scene) on the engine's real clock with the
// terminal console, its picker and its device dialog beside it, configured by the command line.

#include "client/HeadlessOptions.h"

// Runs until the time limit, a stop signal (SIGINT, SIGTERM) or a picker screen where no choice can come,
// and returns the exit status (HeadlessConsole::Exit*). Reasons for failing to start go to standard error.
int RunHeadlessClient(const HeadlessOptions& options);
