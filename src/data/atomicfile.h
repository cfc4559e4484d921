#pragma once

#include "data/progress.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

// Replaces the file at path by bytes, or leaves it as it was: the bytes go to
// a new file in the same folder, which is flushed to disk and then renamed
// over the old one; then the folder is flushed, so the rename holds too. Throws "Cannot create file
// "%s". %s" when the file cannot be made and "Stream write error" when writing fails.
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
