#pragma once

#include "data/tablechange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// The data file a journal belongs to, as the table was loaded from it: no
// file, a file that could not be read, or the size and digest of the bytes
// read.
struct DataFileIdentity
{
    enum class State : unsigned char { Absent = 0, Unreadable = 1, Read = 2 };

    State state = State::Absent;
    qint64 size = 0;
    QByteArray digest; // BLAKE2b-256 of the bytes, when read

    static DataFileIdentity absent() { return {}; }
    static DataFileIdentity unreadable() { return {State::Unreadable, 0, {}}; }
    // The identity of a file made of these parts, one after the other.
    static DataFileIdentity ofParts(const std::vector<QByteArray>& parts);

    bool operator==(const DataFileIdentity& other) const = default;
};

// Who made a change: the user directly, or by taking one back or making it
// again.
enum class ChangeOrigin : unsigned char { User = 0, Undo = 1, Redo = 2 };

struct JournalHeader
{
    qint64 created = 0; // seconds since the epoch
    DataFileIdentity dataFile;
    // The regional settings the data file was read under; it reads the same
    // only under the same ones.
    QString settings;

    bool operator==(const JournalHeader& other) const = default;
};

// One change, as the journal keeps it. The change names its row by the
// journal's number for it: the record number the row has once the journal's
// data file is loaded again and the records before it are replayed.
struct JournalRecord
{
    quint32 sequence = 0; // 1, 2, 3 ... within one journal
    qint64 time = 0; // seconds since the epoch
    ChangeOrigin origin = ChangeOrigin::User;
    TableChange change;
    // More changes of the same step follow in the next records: a step of
    // several changes (an import) is written as one record per change, all
    // in one write, and is read back only whole.
    bool continued = false;

    bool operator==(const JournalRecord& other) const = default;
};

// The journal file: a mark, the header, then the records, each framed as its
// length, its bytes and a checksum of both, so that a record cut short or
// damaged is known as such. Numbers are little-endian.
namespace JournalFormat {

QByteArray encodeHeader(const JournalHeader& header);
QByteArray encodeRecord(const JournalRecord& record);

struct Contents
{
    // None when the bytes are no journal or its header is damaged.
    std::optional<JournalHeader> header;
    // The complete records in order, up to the first that is cut short or
    // damaged, and for each the offset where it ends. They end with a whole
    // step: the records of a step cut short count as damaged.
    std::vector<JournalRecord> records;
    std::vector<qint64> recordEnds;
    qint64 headerEnd = 0;
    // Bytes follow the last complete record.
    bool damaged = false;

    qint64 validEnd() const { return recordEnds.empty() ? headerEnd : recordEnds.back(); }
};

// Reads what it can; never fails.
Contents read(QByteArrayView bytes);

} // namespace JournalFormat
