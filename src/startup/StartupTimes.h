#pragma once
// Start-up timing: with the environment variable GMD_STARTUP_TIMES set, each mark prints one
// line "startup <ms since the first mark> <step>" on the standard error; without it a mark costs
// one test of a flag.

void StartupMark(const char* step);
