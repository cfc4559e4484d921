#include "data/edithistory.h"
#include "data/journalformat.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

RowImage imageOf(const QByteArray& title, double price)
{
    RowImage values;
    values.texts[std::size_t(fieldDef(Field::Titolo).textSlot)] = title;
    values.texts[std::size_t(fieldDef(Field::NumScad).textSlot)] = "050412183005";
    values.scalars.prezzo = price;
    values.scalars.date = 2415021;
    values.scalars.setNull(Field::Costo, true);
    return values;
}

JournalHeader someHeader()
{
    return {1113323405, {DataFileIdentity::State::Read, 224, QByteArray(32, '\x5a')},
        u"dd/MM/yyyy / , it_IT"_s};
}

// A journal of count records of every kind and origin.
std::vector<JournalRecord> someRecords(int count)
{
    std::vector<JournalRecord> records;
    for (int i = 0; i < count; ++i) {
        JournalRecord record;
        record.sequence = quint32(i + 1);
        record.time = 1113323405 + i;
        record.origin = ChangeOrigin(i % 3);
        record.change.kind = TableChange::Kind(1 + i % 3);
        record.change.row = RowId(1 + i * 7);
        if (record.change.kind != TableChange::Kind::Insert)
            record.change.before = imageOf("PRIMA " + QByteArray::number(i), i * 1.5);
        if (record.change.kind != TableChange::Kind::Delete)
            record.change.after = imageOf("DOPO " + QByteArray::number(i), -0.125 * i);
        records.push_back(record);
    }
    return records;
}

struct Journal
{
    QByteArray bytes;
    std::vector<qint64> recordEnds;
    qint64 headerEnd = 0;
};

Journal encode(const JournalHeader& header, const std::vector<JournalRecord>& records)
{
    Journal journal;
    journal.bytes = JournalFormat::encodeHeader(header);
    journal.headerEnd = journal.bytes.size();
    for (const JournalRecord& record : records) {
        journal.bytes += JournalFormat::encodeRecord(record);
        journal.recordEnds.push_back(journal.bytes.size());
    }
    return journal;
}

} // namespace

TEST(JournalFormat, ReadsBackWhatItWrote)
{
    std::vector<JournalRecord> records = someRecords(9);
    // Every byte value in a text, and a long note.
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.append(char(b));
    records[1].change.after.texts[std::size_t(fieldDef(Field::Note).textSlot)] = allBytes;
    const Journal journal = encode(someHeader(), records);

    const JournalFormat::Contents contents = JournalFormat::read(journal.bytes);
    ASSERT_TRUE(contents.header);
    EXPECT_EQ(*contents.header, someHeader());
    EXPECT_EQ(contents.records, records);
    EXPECT_EQ(contents.recordEnds, journal.recordEnds);
    EXPECT_EQ(contents.headerEnd, journal.headerEnd);
    EXPECT_FALSE(contents.damaged);
}

// A crash can cut the journal anywhere in the record being written: what is
// read is exactly the records that are whole.
TEST(JournalFormat, CutAtEveryByteOfTheLastTwoRecordsKeepsTheWholeOnes)
{
    const std::vector<JournalRecord> records = someRecords(6);
    const Journal journal = encode(someHeader(), records);
    const qint64 from = journal.recordEnds[3];
    for (qint64 cut = from; cut <= journal.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const JournalFormat::Contents contents = JournalFormat::read(journal.bytes.first(cut));
        ASSERT_TRUE(contents.header);
        const auto whole = std::size_t(
            std::upper_bound(journal.recordEnds.begin(), journal.recordEnds.end(), cut)
            - journal.recordEnds.begin());
        ASSERT_EQ(contents.records.size(), whole);
        EXPECT_TRUE(std::equal(contents.records.begin(), contents.records.end(), records.begin()));
        EXPECT_EQ(contents.validEnd(), journal.recordEnds[whole - 1]);
        EXPECT_EQ(contents.damaged, cut != contents.validEnd());
    }
}

// An import is a step of several records, written in one go: a journal cut
// anywhere inside it reads as if the step had never been written, and the
// records that follow the step read again once it is whole.
TEST(JournalFormat, StepOfSeveralRecordsIsReadOnlyWhole)
{
    std::vector<JournalRecord> records = someRecords(6);
    for (std::size_t k = 2; k < 5; ++k) {
        records[k].origin = ChangeOrigin::User;
        records[k].continued = k < 4;
    }
    const Journal journal = encode(someHeader(), records);
    const JournalFormat::Contents whole = JournalFormat::read(journal.bytes);
    EXPECT_EQ(whole.records, records);
    EXPECT_FALSE(whole.damaged);

    for (qint64 cut = journal.recordEnds[1]; cut <= journal.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const JournalFormat::Contents contents = JournalFormat::read(journal.bytes.first(cut));
        const std::size_t expected = cut < journal.recordEnds[4] ? 2
            : cut < journal.recordEnds[5]                        ? 5
                                                                 : 6;
        ASSERT_EQ(contents.records.size(), expected);
        EXPECT_EQ(contents.validEnd(), journal.recordEnds[expected - 1]);
        EXPECT_EQ(contents.damaged, cut != contents.validEnd());
    }
}

// The records of one step share their origin: one that does not ends the
// reading, with its step.
TEST(JournalFormat, StepWithMixedOriginsIsDamaged)
{
    std::vector<JournalRecord> records = someRecords(4);
    records[1].origin = ChangeOrigin::Undo;
    records[1].continued = true;
    records[2].origin = ChangeOrigin::Redo;
    const JournalFormat::Contents contents
        = JournalFormat::read(encode(someHeader(), records).bytes);
    EXPECT_EQ(contents.records.size(), 1u);
    EXPECT_TRUE(contents.damaged);
}

// A byte changed anywhere in a record stops the reading before that record.
TEST(JournalFormat, DamagedRecordEndsTheReading)
{
    const std::vector<JournalRecord> records = someRecords(4);
    const Journal journal = encode(someHeader(), records);
    for (qint64 at = journal.recordEnds[1]; at < journal.recordEnds[2]; ++at) {
        SCOPED_TRACE(at);
        QByteArray damaged = journal.bytes;
        damaged[at] = char(damaged[at] ^ 0x10);
        const JournalFormat::Contents contents = JournalFormat::read(damaged);
        ASSERT_EQ(contents.records.size(), 2u);
        EXPECT_TRUE(contents.damaged);
    }
}

// A record whose values the table never holds, and the data file could not
// carry, is read as damaged: the reading stops before it.
TEST(JournalFormat, ValuesTheCatalogueCannotHoldEndTheReading)
{
    const struct
    {
        const char* name;
        std::function<void(RowScalars&)> change;
        bool taken;
    } cases[] = {
        {"first day of year 1",
            [](RowScalars& s) { s.date = int32_t(QDate(1, 1, 1).toJulianDay()); }, true},
        {"last day of 9999",
            [](RowScalars& s) { s.date = int32_t(QDate(9999, 12, 31).toJulianDay()); }, true},
        {"day before year 1",
            [](RowScalars& s) { s.date = int32_t(QDate(1, 1, 1).toJulianDay() - 1); }, false},
        {"year 10000", [](RowScalars& s) { s.date = int32_t(QDate(10000, 1, 1).toJulianDay()); },
            false},
        {"far past as a null date",
            [](RowScalars& s) {
                s.date = -5000000;
                s.setNull(Field::AnnoPubblicazione, true);
            },
            true},
        {"price not a number", [](RowScalars& s) { s.prezzo = std::nan(""); }, false},
        {"infinite cost",
            [](RowScalars& s) {
                s.setNull(Field::Costo, false);
                s.costo = -std::numeric_limits<double>::infinity();
            },
            false},
        {"largest price", [](RowScalars& s) { s.prezzo = std::numeric_limits<double>::max(); },
            true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<JournalRecord> records = someRecords(3);
        c.change(records[1].change.after.scalars);
        const JournalFormat::Contents contents
            = JournalFormat::read(encode(someHeader(), records).bytes);
        EXPECT_EQ(contents.records.size(), c.taken ? 3u : 1u);
        EXPECT_EQ(contents.damaged, !c.taken);
    }
}

// A record in the wrong place (its sequence number says so) is not taken.
TEST(JournalFormat, RecordsOutOfSequenceAreNotTaken)
{
    std::vector<JournalRecord> records = someRecords(3);
    records[2].sequence = 2;
    const JournalFormat::Contents contents
        = JournalFormat::read(encode(someHeader(), records).bytes);
    EXPECT_EQ(contents.records.size(), 2u);
    EXPECT_TRUE(contents.damaged);
}

TEST(JournalFormat, NoHeaderInBytesThatAreNoJournal)
{
    QByteArray header = JournalFormat::encodeHeader(someHeader());
    QByteArray otherVersion = header;
    otherVersion[12] = 2; // the version byte, first of the header's payload
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"a data file", "barcode\ttitolo\r\nA\tB\r\n"},
        {"the mark alone", header.first(8)},
        {"header cut short", header.first(header.size() - 1)},
        {"another version", otherVersion},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const JournalFormat::Contents contents = JournalFormat::read(bytes);
        EXPECT_FALSE(contents.header);
        EXPECT_TRUE(contents.records.empty());
        EXPECT_EQ(contents.damaged, !bytes.isEmpty());
    }
}

TEST(DataFileIdentity, DependsOnEveryByteNotOnTheParts)
{
    const DataFileIdentity whole = DataFileIdentity::ofParts({"titolo\r\nUNO\r\n"});
    EXPECT_EQ(whole.state, DataFileIdentity::State::Read);
    EXPECT_EQ(whole.size, 13);
    EXPECT_EQ(whole, DataFileIdentity::ofParts({"titolo\r\n", "UNO\r\n"}));
    EXPECT_NE(whole, DataFileIdentity::ofParts({"titolo\r\nUNA\r\n"}));
    EXPECT_NE(DataFileIdentity::ofParts({}), DataFileIdentity::absent());
    EXPECT_NE(DataFileIdentity::unreadable(), DataFileIdentity::absent());
}

// --- The history of changes

namespace {

TableChange insertOf(RowId row, const char* title)
{
    return {TableChange::Kind::Insert, row, {}, imageOf(title, 1)};
}

} // namespace

TEST(EditHistory, UndoesBackToTheStartAndRedoesForward)
{
    EditHistory history;
    EXPECT_FALSE(history.canUndo());
    const ChangeStep a(insertOf(1, "A"));
    // An import: two books that undo takes back together, the last first.
    const ChangeStep b({insertOf(2, "B"), insertOf(3, "BB")});
    history.record(a);
    history.record(b);
    ASSERT_TRUE(history.canUndo());
    EXPECT_EQ(history.undoStep(), ChangeStep({b.changes[1].inverse(), b.changes[0].inverse()}));
    history.undone();
    EXPECT_EQ(history.undoStep(), ChangeStep(a.changes[0].inverse()));
    history.undone();
    EXPECT_FALSE(history.canUndo());
    ASSERT_TRUE(history.canRedo());
    EXPECT_EQ(history.redoStep(), a);
    history.redone();
    EXPECT_EQ(history.redoStep(), b);
    // A new change forgets the step taken back.
    const ChangeStep c(insertOf(4, "C"));
    history.record(c);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoStep(), c.inverse());
    EXPECT_EQ(history.size(), 2u);
}

// A journal started at a save holds undos and redos of changes older than
// itself: the history rebuilt from it takes back what it knows, in the same
// order as the live one, and nothing it does not know.
TEST(EditHistory, RebuiltFromAJournalTakesBackWhatTheLiveOneWould)
{
    std::mt19937 random(3);
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        EditHistory live;
        RowId next = 1;
        // One book stored, or now and then an import of a few.
        auto userChange = [&] {
            ChangeStep step;
            const unsigned books = random() % 4 == 0 ? 1 + random() % 3 : 1;
            for (unsigned k = 0; k < books; ++k)
                step.changes.push_back(insertOf(next++, "X"));
            live.record(step);
            return step;
        };
        for (int i = 0; i < 4; ++i)
            userChange();
        // The journal starts here; each step is written to it.
        EditHistory rebuilt;
        for (int turn = 0; turn < 30; ++turn) {
            const unsigned what = random() % 3;
            if (what == 0) {
                rebuilt.replayed(ChangeOrigin::User, userChange());
            } else if (what == 1 && live.canUndo()) {
                const ChangeStep step = live.undoStep();
                live.undone();
                rebuilt.replayed(ChangeOrigin::Undo, step);
            } else if (what == 2 && live.canRedo()) {
                const ChangeStep step = live.redoStep();
                live.redone();
                rebuilt.replayed(ChangeOrigin::Redo, step);
            }
            // Whatever the rebuilt history offers is what the live one does.
            if (rebuilt.canUndo()) {
                ASSERT_TRUE(live.canUndo());
                ASSERT_EQ(rebuilt.undoStep(), live.undoStep());
            }
            if (rebuilt.canRedo()) {
                ASSERT_TRUE(live.canRedo());
                ASSERT_EQ(rebuilt.redoStep(), live.redoStep());
            }
        }
    }
}
