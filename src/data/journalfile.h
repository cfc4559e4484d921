#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The journal on disk. Each record is written with one call and is on the
// disk, not only in the system's cache, before append() returns; a crash or a
// power cut can cut short only the record being written. Failures throw Error.
class JournalFile
{
public:
    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Makes the file at path hold the header alone, replacing whatever was
    // there as a whole, and opens it for appending.
    void create(const QString& path, const QByteArray& header);
    // Opens an existing journal to append after its first size bytes; any
    // bytes beyond them are cut off.
    void resume(const QString& path, qint64 size);
    void append(const QByteArray& record);

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    void close();

private:
    void openForAppending(const QString& path);
    [[noreturn]] void fail(const QString& action);

    QFile m_file;
};

// Puts the file's content on the disk; false when the system cannot.
bool syncFileToDisk(QFileDevice& file);
