// The office's profile folders: a fresh one for every office, without document lock files, seeded from a
// template in the user's cache so that only a user's very first office sets up its extensions (a restart).
#pragma once

#include <QString>

// Writes the settings into the new, empty profile folder and copies the template, when there is one.
void SeedOfficeProfile(const QString& profileFolder);
// After an office came up: keeps its extension state as the template, unless there is one already.
void KeepOfficeProfileTemplate(const QString& profileFolder);
