// A small file system of a test's own, to fill up: a tmpfs mounted on a temporary folder (which needs root),
// unmounted again when the test is done. And the other user a test can act as, where it runs as root.
#pragma once

#include <QString>
#include <QTemporaryDir>

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 512);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString whyNotMounted() const { return whyNot_; }
    QString path(const QString& relative = QString()) const;
    // Writes a filler file until not one byte more fits; false when the disk did not fill.
    bool fill();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString whyNot_;
};

// Skips the test, saying why, where no small disk could be mounted.
#define REQUIRE_SMALL_DISK(disk)                                                                                       \
    if (!(disk).mounted()) QSKIP(qPrintable(QStringLiteral("no tmpfs of its own: ") + (disk).whyNotMounted()))

// The user and group "nobody", as which a test that runs as root acts as somebody else.
constexpr unsigned kNobodyId = 65534;
bool RunningAsRoot();
// Lets other users enter and list the folder, not write in it.
bool LetOthersIn(const QString& folder);

// While it lives, this process acts as nobody (effective user and group); root again afterwards.
class ActingAsNobody {
public:
    ActingAsNobody();
    ~ActingAsNobody();
    bool acting() const { return acting_; }

private:
    bool acting_ = false;
};
