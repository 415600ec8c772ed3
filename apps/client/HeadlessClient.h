#pragma once
// The headless client program: the "Client" scene on the engine's real clock with the terminal console
// beside it, configured by the command line.

#include "client/HeadlessOptions.h"

// Runs until the time limit, a stop signal (SIGINT, SIGTERM) or a move to a picker screen and returns the
// exit status (HeadlessConsole::Exit*). Reasons for failing to start go to standard error.
int RunHeadlessClient(const HeadlessOptions& options);
