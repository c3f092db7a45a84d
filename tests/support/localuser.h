// Another user of this machine, made for one test and removed after it: what an attacker on a shared machine
// would be, or a victim whose files another user attacks. Needs root; without it the test is skipped.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>
#include <vector>

class LocalUser {
public:
    // Adds the user "rvx<role><pid>" with a private home folder in a temporary folder of its own.
    explicit LocalUser(const QString& role);
    // Ends what was started as the user, removes the user and the fallback runtime folder of its user id.
    ~LocalUser();
    LocalUser(const LocalUser&) = delete;
    LocalUser& operator=(const LocalUser&) = delete;

    // Empty when the user exists; otherwise why it could not be made (a reason to skip the test).
    QString problem() const { return problem_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }
    QString home() const { return home_; }
    // The fallback runtime folder the program uses for this user when the session names none.
    QString sharedRuntimeFolder() const;
    // Removes whatever is at that folder's name (a link, not what it points to).
    void clearSharedRuntimeFolder() const;

    // An environment of this user's own session without a runtime folder: HOME, USER, no XDG_* folders, the
    // program folder RENDAVOXIL_HOME in the home folder; the test's DISPLAY.
    QProcessEnvironment environment() const;
    // Starts program as this user; ended (by its process id) with the user at the latest.
    QProcess& start(const QString& program, const QStringList& arguments);
    QProcess& start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    // Makes path (a file or folder made by the test) this user's.
    bool own(const QString& path) const;

private:
    QString name_;
    QString problem_;
    bool added_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QTemporaryDir folder_;
    QString home_;
    std::vector<std::unique_ptr<QProcess>> started_;
};
