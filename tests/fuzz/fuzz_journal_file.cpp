// Feeds arbitrary bytes to the change journal as a start-up finds it beside a
// catalogue of three books, and checks what the start makes of them:
// - the journal's reader takes the records up to the first that is cut short
//   or damaged, and those records encode back to the very bytes read;
// - the replay never throws and leaves the table browsing and whole: saved,
//   it loads back without an error, every row, and from then on saves and
//   loads to the same bytes (a number, date or key left empty reads back as
//   its default, as the data file has it);
// - the bytes found are never lost: they stay at the journal's name, or a
//   copy of them is kept beside it;
// - a journal the start goes on with takes the next change as a sound record.
//
// Every frame of a journal carries a checksum, which random changes almost
// never keep right. So an input whose first byte is odd is a list of
// payloads, each two bytes of length (little-endian) and its bytes: the
// harness drops that byte, puts a right header (the catalogue's identity and
// settings) before the rest and frames each payload with its right checksum,
// and the search reaches the decoding and the replay of the records. A whole
// journal starts with 'T', which is even, and is read as it is.
#include "data/catalogtable.h"
#include "data/changejournal.h"
#include "data/journalformat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray catalogue = "barcode\ttitolo\tautore\tannopubblicazione\tprezzo\tNumScad\r\n"
                             "A1\tIL NOME DELLA ROSA\tECO\t01/01/1980\t18,00\t800101120000\r\n"
                             "A2\tSIDDHARTHA\tHESSE\t01/01/1922\t9,50\t800101120001\r\n"
                             "A3\tLA COSCIENZA DI ZENO\tSVEVO\t01/01/1923\t12,00\t800101120002\r\n";

constexpr qint64 moment = 1113323405; // 12 April 2005

DataFileIdentity catalogueIdentity()
{
    return DataFileIdentity::ofParts({catalogue});
}

QByteArray framed(QByteArrayView payload)
{
    char length[4];
    qToLittleEndian<quint32>(quint32(payload.size()), length);
    QByteArray frame = QByteArray(length, 4) + payload;
    frame += QCryptographicHash::hash(frame, QCryptographicHash::Blake2b_256).first(8);
    return frame;
}

QByteArray journalOfPayloads(QByteArrayView input)
{
    QByteArray bytes = JournalFormat::encodeHeader(
        {moment, catalogueIdentity(), ChangeJournal::settingsText(RegionalSettings::italian())});
    while (input.size() >= 2) {
        const qsizetype size
            = std::min<qsizetype>(qFromLittleEndian<quint16>(input.data()), input.size() - 2);
        bytes += framed(input.sliced(2, size));
        input = input.sliced(2 + size);
    }
    return bytes;
}

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records read encode back to the bytes they were read from.
void checkReader(const QByteArray& bytes)
{
    const JournalFormat::Contents contents = JournalFormat::read(bytes);
    require(contents.validEnd() <= bytes.size());
    require(contents.records.size() == contents.recordEnds.size());
    if (!contents.header) {
        require(contents.records.empty());
        require(contents.damaged == !bytes.isEmpty());
        return;
    }
    require(contents.damaged == (contents.validEnd() < bytes.size()));
    QByteArray records;
    for (const JournalRecord& record : contents.records)
        records += JournalFormat::encodeRecord(record);
    require(records == bytes.sliced(contents.headerEnd, contents.validEnd() - contents.headerEnd));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray bytes = !input.isEmpty() && (input.front() & 1)
        ? journalOfPayloads(input.sliced(1))
        : input.toByteArray();
    checkReader(bytes);

    const QString path = folder.filePath(u"Librdata.journal"_s);
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    CatalogueTable table(RegionalSettings::italian());
    table.open();
    table.loadFromBytes(catalogue);
    ChangeJournal journal(
        table, [] { return moment; }, [](const QString&) {});
    journal.start(path, PendingIdentity(catalogueIdentity()));

    require(table.state() == CatalogueTable::State::Browse);
    CatalogueTable again(RegionalSettings::italian());
    again.open();
    require(again.loadFromBytes(table.saveToBytes()).isEmpty());
    require(again.recordCount() == table.recordCount());
    const QByteArray saved = again.saveToBytes();
    CatalogueTable third(RegionalSettings::italian());
    third.open();
    third.loadFromBytes(saved);
    require(third.saveToBytes() == saved);

    bool kept = false;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
        kept = kept || readAll(folder.filePath(name)) == bytes;
    require(kept);

    if (journal.keepsChanges()) {
        table.append();
        table.setText(Field::Titolo, u"NUOVO"_s);
        table.post();
        const JournalFormat::Contents after = JournalFormat::read(readAll(path));
        require(after.header && !after.damaged && !after.records.empty());
        require(after.records.back().change.kind == TableChange::Kind::Insert);
    }

    for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    return 0;
}
