// The office's profile folders: a fresh one for every office, without document lock files, seeded from a
// template in the user's cache so that only a user's very first office sets up its extensions (a restart).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// An office's profile folder, new in the temporary folder, with the office's own temporary folder inside it. It is
// held as in use while the object lives, by a lock on a file in it that the system lets go of however the program
// ends: a later sweep tells it from the folder of a program that was killed.
class OfficeProfile {
public:
    explicit OfficeProfile(const QString& temporaryFolder);
    ~OfficeProfile(); // removes the folder, then lets go of it
    OfficeProfile(const OfficeProfile&) = delete;
    OfficeProfile& operator=(const OfficeProfile&) = delete;

    bool isValid() const { return lock_ >= 0; }
    QString path() const { return folder_.path(); }
    // Where the office keeps its temporary files (TMPDIR for it), so that they go with the profile.
    QString officeTemporaryFolder() const { return folder_.path() + QStringLiteral("/tmp"); }

private:
    QTemporaryDir folder_;
    int lock_ = -1;
};

// Removes the profile folders of the user's in temporaryFolder that no running program holds: those of programs
// that were killed.
void SweepStaleOfficeProfiles(const QString& temporaryFolder);

// Writes the settings into the new, empty profile folder and copies the template, when there is one.
void SeedOfficeProfile(const QString& profileFolder);
// After an office came up: keeps its extension state as the template, unless there is one already.
void KeepOfficeProfileTemplate(const QString& profileFolder);
// Removes the folder of an office that has ended, on Qt's global thread pool, which the program waits for
// when it ends: on a slow disk the profile's files take a tenth of a second to remove, which the end of a
// run (and a stop) need not wait for.
void RemoveOfficeProfileLater(std::unique_ptr<OfficeProfile> profile);
