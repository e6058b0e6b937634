#pragma once
// gmd-run [--database FILE] --export OBJECT FILE: the records of the object's grid written to
// FILE in the format its extension names, through the same code as the main window's export.

// True when the command line asks for an export.
bool IsExportCommand(int argc, char** argv);
// Runs it; 0 done, 1 bad arguments or an unknown extension, 2 an unknown object, a session that
// could not open or a file that could not be written. Messages go to standard error.
int RunExportCommand(int argc, char** argv);
