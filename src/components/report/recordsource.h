#pragma once

#include "data/catalogtable.h"

#include <QString>
#include <QStringView>

#include <vector>

// The records a report walks, in their own order, and the display texts of
// their fields.
class RecordSource
{
public:
    virtual ~RecordSource() = default;

    // The records the walk started with first() goes through.
    virtual int recordCount() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    // True once next() has gone past the last record, or after first() when
    // there is none.
    virtual bool atEnd() const = 0;
    // The field of that name, letters compared without regard to case, or -1.
    virtual int fieldIndex(QStringView name) const = 0;
    // The display text of a field of the current record. May throw when the
    // text cannot be produced.
    virtual QString displayText(int field) const = 0;
    // The walk is over, complete or not.
    virtual void finish() { }
};

// The rows of the catalogue table in the table's order as it stands when the
// walk starts. The walk keeps its own place and never moves the table's
// cursor while it goes (the main window's grid follows that cursor, and the
// user works with it while the preview lets events run): rows removed
// meanwhile are skipped, rows stored meanwhile wait for the next walk, so
// the pages are one consistent picture of the catalogue. It reads the stored
// rows, not a change pending on one of them. When the walk is over the table
// stands on its last row.
class CatalogueRecordSource : public RecordSource
{
public:
    explicit CatalogueRecordSource(CatalogueTable& table)
        : m_table(table)
    { }

    int recordCount() const override;
    void first() override;
    void next() override;
    bool atEnd() const override;
    int fieldIndex(QStringView name) const override;
    QString displayText(int field) const override;
    void finish() override;

private:
    // From the given place of the walk, the first row that still exists.
    void skipRemoved();

    CatalogueTable& m_table;
    std::vector<RowId> m_rows;
    std::size_t m_place = 0;
};
