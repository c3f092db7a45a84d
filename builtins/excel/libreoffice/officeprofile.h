// The office's profile folders: a fresh one for every office, without document lock files, seeded from a
// template in the user's cache so that only a user's very first office sets up its extensions (a restart).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Writes the settings into the new, empty profile folder and copies the template, when there is one.
void SeedOfficeProfile(const QString& profileFolder);
// After an office came up: keeps its extension state as the template, unless there is one already.
void KeepOfficeProfileTemplate(const QString& profileFolder);
// Removes the folder of an office that has ended, on Qt's global thread pool, which the program waits for
// when it ends: on a slow disk the profile's files take a tenth of a second to remove, which the end of a
// run (and a stop) need not wait for.
void RemoveOfficeProfileLater(std::unique_ptr<QTemporaryDir> profile);
