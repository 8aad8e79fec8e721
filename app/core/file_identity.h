#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One version of one regular file: its device, inode, size and modification and change
// times. Any write, and setting the modification time back after one, moves the change
// time, so an equal identity means the file holds the bytes it held when it was taken.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;

    // None for anything but a regular file, or when it cannot be queried.
    static std::optional<FileIdentity> ofDescriptor(int descriptor);
    static std::optional<FileIdentity> ofPath(const QString &path);

    // "<device>:<inode>:<size>:<modified>:<changed>", each time as "<seconds>.<nanoseconds>":
    // how the identity travels with a path over a channel.
    QString toText() const;

    bool operator==(const FileIdentity &) const = default;
};
