#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Two copies of the program on one folder would each overwrite the other's
// catalogue when they end, so the folder is locked while a copy runs. The lock
// is the operating system's, held on the lock file for the life of the
// process, so it goes with the process however that ends: a lock file left by
// a copy that crashed, or written elsewhere, is taken over whatever it holds.
class ProgramLock
{
public:
    explicit ProgramLock(const QString& programDir);
    ~ProgramLock();

    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // False only when another running copy holds the folder. A folder where no
    // lock can be made (read-only) does not stop the program.
    bool acquire();

    static QString refusalMessage();

private:
    void release();

    QString m_path;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::unique_ptr<QLockFile> m_lockFile;
#endif
};
