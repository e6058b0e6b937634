#pragma once
// The application-version dialog of the main window (ActionSetAppVersion, Ctrl+Alt+V): the
// version number of the metadata root row shown as the rows Major, Minor and Build of a
// multi-field dialog, the build proposed one higher. Confirmed, the root row takes the new number
// (posted through the business object "tavro_object"); AppVersion follows the number held in
// either case.

class TFmain;

// Raises when the root row is not among the records of "tavro_object" (nothing is changed then),
// and the errors of loading the object and of posting the row.
void ActionSetAppVersionExecute(TFmain& main);
