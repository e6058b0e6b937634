#pragma once
// The busy cursor shown while a business object reloads its rows or runs a script. Nested:
// the normal cursor returns when every begin has its end. Without a GUI application nothing shows.

void BeginBusyCursor();
void EndBusyCursor();
// How many begins are waiting for their end.
int BusyCursorDepth();
