#pragma once
// Makes the game's types known before anything is loaded: the components that scene content names by
// type, and the event classes the decoders create by type code. Safe to call more than once.

void RegisterGameTypes();
