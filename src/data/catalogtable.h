#pragma once

#include "data/bookrecord.h"
#include "data/collation.h"
#include "data/fields.h"
#include "data/progress.h"
#include "data/regionalsettings.h"
#include "data/roworder.h"
#include "data/rowstorage.h"
#include "data/tablechange.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A remembered row: valid while the row exists, whatever its position.
struct Bookmark
{
    RowId row = NoRow;
};

// The catalogue: one table of books held in memory, kept in ascending order of
// title (regional collation, case significant, empty titles first), with a
// current row, a pending row while a book is appended or edited, and the data
// file as its one persistent form.
//
// Views follow it through its signals. Bulk work (loading, saving) suspends
// them; resuming sends one reset when anything changed meanwhile.
class CatalogueTable : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit CatalogueTable(RegionalSettings settings, QObject* parent = nullptr);
    ~CatalogueTable() override;

    const RegionalSettings& regionalSettings() const { return m_settings; }
    const Collation& collation() const { return m_collation; }

    // The handler run after every append, which gives the new row its
    // defaults. Values it sets do not count as changes by the user.
    void setAfterInsert(std::function<void()> handler) { m_afterInsert = std::move(handler); }

    // --- Lifetime and state
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isModified() const { return m_modified; }

    // --- Rows and the cursor
    int recordCount() const { return int(m_order.size()); }
    // Position of the current row in the table's order, -1 when there is none.
    int currentPosition() const { return m_current; }
    RowId currentRow() const;
    RowId rowAt(int position) const { return m_order[std::size_t(position)]; }
    // Position of a stored row, -1 when it no longer exists.
    int positionOf(RowId row) const;
    bool contains(RowId row) const;
    // Every stored row has an id below this limit; walking the ids upwards
    // (skipping those not contained) reads the rows in the order they are
    // held in memory, the quickest way through all of them.
    RowId rowIdLimit() const { return m_highestRecId + 1; }

    void first();
    void next();
    void last();
    // True once next() has been asked to go past the last row, or on first() in
    // an empty table.
    bool atEnd() const { return m_atEnd; }
    void moveTo(int position);
    void moveToRow(RowId row);

    Bookmark remember() const { return {currentRow()}; }
    void returnTo(const Bookmark& bookmark);
    void forget(Bookmark& bookmark) { bookmark = {}; }

    // --- Changing rows
    void append();
    void edit();
    void post();
    void cancel();
    // Removes the current row; the row that followed it becomes current, or the
    // new last row when it was the last.
    void remove();
    // Asks the views to show the rows anew; nothing changes.
    void refresh();

    // --- Rows put back whole: undo, redo and the replay of the journal.
    // None of these is a change of the user's: changeStored() stays silent.
    RowImage image(RowId row) const;
    // Whether putRow can take the row: a stored row, a removed one, or the
    // next new record number.
    bool canPutRow(RowId row) const;
    // Gives the row these values. A stored row changes (and moves when its
    // title changed, as after an edit); a removed row comes back; the next new
    // record number makes a new row. The row takes its place in title order
    // and becomes current. Only while browsing.
    void putRow(RowId row, const RowImage& values);
    // Removes a stored row, as remove() does the current one.
    void dropRow(RowId row);
    // A long run of putRow and dropRow: meanwhile the order is held in blocks
    // and the views hear nothing; at the end they are told once.
    void beginBulkChanges();
    void endBulkChanges();
    bool isInBulkChanges() const { return m_blocked != nullptr; }

    // --- Many new books at once (an import): one change of the user's
    // Stores a new row for each image, in title order, with the views told
    // once at the end; the current row stays (the first row becomes current
    // in a table that had none). Then changesStored() tells of all of them
    // as one step. Only while browsing; throws Error otherwise.
    void appendRows(const std::vector<RowImage>& rows);

    // --- Fields of the current row, or of the pending row while editing
    static Field fieldByName(QStringView name);
    bool isNull(Field field) const;
    FieldValue value(Field field) const;
    QString displayText(Field field) const;
    QString editText(Field field) const;
    BookRecord record() const;
    // Sets a field from its text form; an empty text clears a number or date.
    // Throws the field's conversion error for a text it cannot take.
    void setText(Field field, const QString& text);
    void setValue(Field field, const FieldValue& value);
    void clear(Field field) { setValue(field, std::monostate()); }

    // --- Fields of any stored row
    bool isNull(RowId row, Field field) const;
    FieldValue value(RowId row, Field field) const;
    QString displayText(RowId row, Field field) const;
    // The bytes of a text field in the code page (empty for other fields).
    QByteArrayView textBytes(RowId row, Field field) const;
    // The text that a text field holding these bytes shows.
    static QString textFromBytes(QByteArrayView bytes);
    // A date (as its Julian day), whole number or amount of a row; nothing
    // when the field is empty. Quicker than value() for sorting and filtering.
    std::optional<double> number(RowId row, Field field) const;
    BookRecord record(RowId row) const;

    // The first row whose NumScad is key, or NoRow.
    RowId findNumScad(QStringView key) const;

    // --- The data file
    // Hears the bytes of the data file as they were read or written.
    using FileBytes = std::function<void(const std::vector<QByteArray>& parts)>;
    // Returns, for a file read without an error but not whole, a message for
    // the user that says what was left unread (the text after a NUL byte, a
    // column with values that names no field, a header without "titolo") or
    // that the header was read leniently; otherwise the empty text. The
    // report is told how far the load has gone.
    // Dates and amounts are read in the forms of writtenWith, when given,
    // else in those of the table's regional settings.
    QString LoadDataFile(const QString& path, const FileBytes& read = {},
        const ProgressReport& report = {}, const RegionalSettings* writtenWith = nullptr);
    void SaveDataFile(const QString& path, const FileBytes& written = {});
    // The number of books in the bytes of a data file: its lines after the
    // first, as the load reads them.
    static int rowCountOf(QByteArrayView bytes);
    // The load without the file: the bytes of a data file.
    QString loadFromBytes(const QByteArray& bytes, const ProgressReport& report = {},
        const RegionalSettings* writtenWith = nullptr);
    QByteArray saveToBytes();
    // The line the data file holds for each stored row (its line end
    // included), in the table's order.
    void forEachLine(const std::function<void(RowId row, QByteArrayView line)>& visit) const;

    // --- Notifications to the views
    void disableNotifications();
    void enableNotifications();

    // The size of what the table holds in memory, for measurements.
    std::size_t memoryBytes() const;

signals:
    void rowInserted(RowId row);
    void rowAboutToChange(RowId row);
    void rowChanged(RowId row);
    void rowAboutToBeRemoved(RowId row);
    void rowRemoved(RowId row);
    // Anything may have changed: views read the table anew.
    void rowsReset();
    void refreshed();
    void currentChanged();
    void stateChanged(CatalogueTable::State state);
    // A field of the pending row changed.
    void pendingValueChanged(Field field);
    // A new row, a change or a deletion reached the stored rows through
    // post() or remove(): a change made by the user, as opposed to the load,
    // the defaults of a pending row, or putRow and dropRow. A change that
    // leaves every value as it was is not one.
    void changeStored(const TableChange& change);
    // Changes that the user made in one go (appendRows) reached the stored
    // rows: they are one step for undo.
    void changesStored(const ChangeStep& step);

private:
    friend class DataFileLoader;
    friend class DataFileWriter;

    const StoredRow& stored(RowId row) const;
    StoredRow& stored(RowId row);
    QByteArrayView storedText(RowId row, int slot) const;
    QString textOf(const FieldValue& value) const;

    void requireOpen() const;
    void requireEditing() const;
    void requireRows() const;
    void checkBrowseMode();
    void setState(State state);
    void setCurrent(int position);
    void dropRows();

    // Storing the pending row.
    RowId storePendingRow();
    // Stores the pending new row at the end; a load puts the rows in order
    // once, after the last.
    void postForLoad();
    RowId postInsert();
    void postEdit();
    void eraseAt(int position);
    int compareTitles(RowId a, RowId b) const;
    void writeRow(RowId row, const RowImage& values);
    template<typename Order>
    void putRowIn(Order& order, RowId row, const RowImage& values);
    template<typename Order>
    void dropRowIn(Order& order, RowId row);
    template<typename Order>
    void moveCurrentTo(const Order& order, typename Order::Cursor at);
    void sortRows();
    void storeText(Field field, QByteArrayView bytes);
    void storeText(Field field, QStringView text);

    template<typename Signal, typename... Args>
    void notify(Signal signal, Args... args);
    void noteChange();

    RegionalSettings m_settings;
    Collation m_collation;
    std::function<void()> m_afterInsert;

    State m_state = State::Inactive;
    bool m_modified = false;
    bool m_atEnd = false;
    int m_current = -1;

    std::vector<StoredRow> m_rows; // index: RecId - 1 - m_recIdBase
    RowId m_recIdBase = 0;
    RowId m_highestRecId = 0;
    std::vector<RowId> m_order;
    // The order during bulk changes, with the row that is to be current.
    std::unique_ptr<BlockedOrder> m_blocked;
    RowId m_bulkCurrent = NoRow;
    TextStore m_texts;
    PendingRow m_pending;
    RowId m_editedRow = NoRow;

    // The NumScad index, rebuilt on the first lookup after a change.
    mutable std::vector<RowId> m_keyIndex;
    mutable bool m_keyIndexValid = false;

    int m_suspended = 0;
    bool m_changedWhileSuspended = false;
    bool m_currentChangedWhileSuspended = false;
    bool m_stateChangedWhileSuspended = false;
};
