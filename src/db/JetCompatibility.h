#pragma once
// Text comparison as the system expects it from its database: without regard to case for every
// alphabet, Cyrillic included. Installed on every connection: the NOCASE collation and the
// functions upper, lower and like are replaced by Unicode-aware versions.

struct sqlite3;

void InstallJetCompatibility(sqlite3* db);

// The comparison the NOCASE collation uses; exposed for the data sets' own case-insensitive search.
int CompareTextNoCase(const char* a, int lengthA, const char* b, int lengthB);
