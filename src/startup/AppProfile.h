#pragma once
// The application profile: caption, name and version, process-wide, set before any window exists.
// The version is replaced by the session with the version stored in the metadata root row.

#include <QString>

// "TAVRO™ Marrowgate": the application title, main window caption, about window.
QString AppCaption();
// "marrowgate": component name, icon file name, per-user folder, view store name.
QString AppName();
// "1.0" until the session reads the root row, then "%d.%.2d.%d" of its version number.
QString AppVersion();
// The version number of the root row; 0 until it is read.
int AppVersionNumber();
// Sets both from the root row's version number.
void SetAppVersionNumber(int versionNumber);
// Back to "1.0" and 0 (a new session, tests).
void ResetAppVersion();
