#pragma once

#include "data/error.h"
#include "data/progress.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

// A failure of writeFileAtomically: the message the data file's save gives,
// and the system's own reason, for messages that tell it.
class AtomicWriteError : public Error
{
public:
    AtomicWriteError(QString message, const QString& reason);
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// Writes all the bytes, as many times as the system takes fewer at once; on
// failure the device's errorString() tells the system's reason.
bool writeAll(QIODevice& file, QByteArrayView bytes);

// Replaces the file at path by bytes, or leaves it as it was: the bytes go to
// a new file in the same folder, which is flushed to disk and then renamed
// over the old one; then the folder is flushed, so the rename holds too. Throws AtomicWriteError:
// "Cannot create file "%s". %s" when the file cannot be made and "Stream write error" when
// writing fails.
void writeFileAtomically(const QString& path, QByteArrayView bytes);
// The same, for a file written in parts that follow each other; the report
// is told of each part written.
void writeFileAtomically(
    const QString& path, const std::vector<QByteArray>& parts, const ProgressReport& report = {});

// The same, for bytes that write puts on the device as it makes them, so that
// a large file is never held whole in memory. An Error that write throws
// leaves the old file as it was.
void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write);

QString cannotCreateFileMessage(const QString& path, const QString& reason);

// Puts the folder's list of names on the disk, so that a file just created,
// renamed or removed in it is found so after a power cut. True when done, and
// where the system or the folder's file system (some network and read-only
// ones) has no such operation; false when it failed.
bool syncFolderToDisk(const QString& folder);
