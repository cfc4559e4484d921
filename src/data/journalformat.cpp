#include "data/journalformat.h"

#include <QCryptographicHash>
#include <QDate>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr char mark[] = {'T', 'O', 'M', 'J', 'R', 'N', 'L', '1'};
constexpr quint8 headerVersion = 1;
// No record comes near this: two rows of a few hundred characters each.
constexpr quint32 longestFrame = 1u << 20;
constexpr qsizetype checksumSize = 8;
constexpr auto digestAlgorithm = QCryptographicHash::Blake2b_256;
// Set in the origin's byte of a record that more records of its step follow.
constexpr quint8 continuedFlag = 0x80;

class Writer
{
public:
    template<typename T>
    void number(T value)
    {
        const T little = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    void real(double value) { number(std::bit_cast<quint64>(value)); }
    void text(QByteArrayView bytes)
    {
        number(quint16(bytes.size()));
        m_bytes.append(bytes);
    }
    void image(const RowImage& values)
    {
        number(values.scalars.nulls);
        number(values.scalars.date);
        number(values.scalars.npagine);
        real(values.scalars.prezzo);
        real(values.scalars.costo);
        for (const QByteArray& text : values.texts)
            this->text(text);
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Reads values off the bytes; once anything is missing or out of bounds it
// fails and stays failed.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_rest(bytes)
    { }

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_rest.isEmpty(); }

    template<typename T>
    T number()
    {
        if (!take(sizeof(T)))
            return T();
        T value;
        std::memcpy(&value, m_taken.data(), sizeof value);
        return qFromLittleEndian(value);
    }
    double real() { return std::bit_cast<double>(number<quint64>()); }
    QByteArray text(int longest)
    {
        const quint16 size = number<quint16>();
        if (size > longest)
            m_ok = false;
        if (!m_ok || !take(size))
            return {};
        return m_taken.toByteArray();
    }
    // Values the table never holds and the data file cannot carry (a date
    // beyond the years 1 to 9999, an amount that is no finite number) make
    // the image a damaged one.
    RowImage image()
    {
        RowImage values;
        RowScalars& scalars = values.scalars;
        scalars.nulls = number<quint16>();
        if (scalars.nulls >> fieldCount)
            m_ok = false;
        scalars.date = number<qint32>();
        scalars.npagine = number<qint32>();
        scalars.prezzo = real();
        scalars.costo = real();
        if (!scalars.isNull(Field::AnnoPubblicazione)
            && (scalars.date < QDate(1, 1, 1).toJulianDay()
                || scalars.date > QDate(9999, 12, 31).toJulianDay()))
            m_ok = false;
        if ((!scalars.isNull(Field::Prezzo) && !std::isfinite(scalars.prezzo))
            || (!scalars.isNull(Field::Costo) && !std::isfinite(scalars.costo)))
            m_ok = false;
        for (const FieldDef& def : allFields()) {
            if (def.kind == FieldKind::Text)
                values.texts[std::size_t(def.textSlot)] = text(def.size);
        }
        return values;
    }
    QByteArrayView bytes(qsizetype size) { return take(size) ? m_taken : QByteArrayView(); }

private:
    bool take(qsizetype size)
    {
        if (!m_ok || m_rest.size() < size) {
            m_ok = false;
            return false;
        }
        m_taken = m_rest.first(size);
        m_rest = m_rest.sliced(size);
        return true;
    }

    QByteArrayView m_rest;
    QByteArrayView m_taken;
    bool m_ok = true;
};

QByteArray checksum(QByteArrayView framed)
{
    return QCryptographicHash::hash(framed, digestAlgorithm).first(checksumSize);
}

// The length, the payload and the checksum of both.
QByteArray frame(const QByteArray& payload)
{
    Writer length;
    length.number(quint32(payload.size()));
    QByteArray framed = length.take() + payload;
    framed += checksum(framed);
    return framed;
}

// The payload of the frame at the start of bytes, if it is whole and sound;
// size tells how many bytes the frame takes.
std::optional<QByteArrayView> unframe(QByteArrayView bytes, qsizetype& size)
{
    Reader reader(bytes);
    const quint32 length = reader.number<quint32>();
    if (!reader.ok() || length > longestFrame)
        return std::nullopt;
    const QByteArrayView payload = reader.bytes(length);
    const QByteArrayView sum = reader.bytes(checksumSize);
    if (!reader.ok())
        return std::nullopt;
    size = qsizetype(sizeof length) + payload.size() + checksumSize;
    if (checksum(bytes.first(size - checksumSize)) != sum)
        return std::nullopt;
    return payload;
}

std::optional<JournalHeader> parseHeader(QByteArrayView payload)
{
    Reader reader(payload);
    JournalHeader header;
    if (reader.number<quint8>() != headerVersion)
        return std::nullopt;
    header.created = reader.number<qint64>();
    const auto state = reader.number<quint8>();
    if (state > quint8(DataFileIdentity::State::Read))
        return std::nullopt;
    header.dataFile.state = DataFileIdentity::State(state);
    header.dataFile.size = reader.number<qint64>();
    header.dataFile.digest = reader.text(64);
    header.settings = QString::fromUtf8(reader.text(0xFFFF));
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return header;
}

std::optional<JournalRecord> parseRecord(QByteArrayView payload, quint32 sequence)
{
    Reader reader(payload);
    JournalRecord record;
    record.sequence = reader.number<quint32>();
    record.time = reader.number<qint64>();
    const auto originByte = reader.number<quint8>();
    const auto origin = quint8(originByte & ~continuedFlag);
    record.continued = (originByte & continuedFlag) != 0;
    const auto kind = reader.number<quint8>();
    record.change.row = reader.number<quint32>();
    if (record.sequence != sequence || origin > quint8(ChangeOrigin::Redo) || kind < 1 || kind > 3
        || record.change.row == NoRow)
        return std::nullopt;
    record.origin = ChangeOrigin(origin);
    record.change.kind = TableChange::Kind(kind);
    if (record.change.kind != TableChange::Kind::Insert)
        record.change.before = reader.image();
    if (record.change.kind != TableChange::Kind::Delete)
        record.change.after = reader.image();
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return record;
}

} // namespace

DataFileIdentity DataFileIdentity::ofParts(const std::vector<QByteArray>& parts)
{
    QCryptographicHash hash(digestAlgorithm);
    DataFileIdentity identity {State::Read, 0, {}};
    for (const QByteArray& part : parts) {
        hash.addData(part);
        identity.size += part.size();
    }
    identity.digest = hash.result();
    return identity;
}

namespace JournalFormat {

QByteArray encodeHeader(const JournalHeader& header)
{
    Writer payload;
    payload.number(headerVersion);
    payload.number(header.created);
    payload.number(quint8(header.dataFile.state));
    payload.number(header.dataFile.size);
    payload.text(header.dataFile.digest);
    payload.text(header.settings.toUtf8());
    return QByteArray(mark, sizeof mark) + frame(payload.take());
}

QByteArray encodeRecord(const JournalRecord& record)
{
    Writer payload;
    payload.number(record.sequence);
    payload.number(record.time);
    payload.number(quint8(quint8(record.origin) | (record.continued ? continuedFlag : 0)));
    payload.number(quint8(record.change.kind));
    payload.number(record.change.row);
    if (record.change.kind != TableChange::Kind::Insert)
        payload.image(record.change.before);
    if (record.change.kind != TableChange::Kind::Delete)
        payload.image(record.change.after);
    return frame(payload.take());
}

Contents read(QByteArrayView bytes)
{
    Contents contents;
    if (!bytes.startsWith(QByteArrayView(mark, sizeof mark))) {
        contents.damaged = !bytes.isEmpty();
        return contents;
    }
    qsizetype at = sizeof mark;
    qsizetype size = 0;
    const std::optional<QByteArrayView> header = unframe(bytes.sliced(at), size);
    if (header)
        contents.header = parseHeader(*header);
    if (!contents.header) {
        contents.damaged = true;
        return contents;
    }
    at += size;
    contents.headerEnd = at;
    // The records of a step count only once its last record is read.
    qsizetype stepEnd = at;
    std::size_t wholeRecords = 0;
    while (at < bytes.size()) {
        const std::optional<QByteArrayView> payload = unframe(bytes.sliced(at), size);
        std::optional<JournalRecord> record
            = payload ? parseRecord(*payload, quint32(contents.records.size() + 1)) : std::nullopt;
        // The records of one step share their origin.
        const bool inStep = contents.records.size() > wholeRecords;
        if (!record || (inStep && record->origin != contents.records.back().origin))
            break;
        at += size;
        const bool endsStep = !record->continued;
        contents.records.push_back(*std::move(record));
        contents.recordEnds.push_back(at);
        if (endsStep) {
            stepEnd = at;
            wholeRecords = contents.records.size();
        }
    }
    contents.records.resize(wholeRecords);
    contents.recordEnds.resize(wholeRecords);
    contents.damaged = stepEnd < bytes.size();
    return contents;
}

} // namespace JournalFormat
