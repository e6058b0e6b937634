#pragma once
// What the process knows about its surroundings: environment values, the user, new GUIDs.

#include <QString>

// The value of an environment variable; empty when it is not set.
QString EnvironmentValue(const QString& name);
// The login name of the effective user of the process. A name of 40 or more characters reads
// as empty, as does a user without a name.
QString CurrentUserName();
// A newly generated GUID in its 38-character form: upper case, with braces.
QString NewGuidString();
