#pragma once

#include "data/fields.h"
#include "data/rowstorage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// A stored row is identified by its record number, RecId, which it keeps while
// it exists and which is never given to another row.
using RowId = quint32;
inline constexpr RowId NoRow = 0;

// The stored values of one row, exactly as the table holds them: the texts as
// bytes of the code page in slot order, and the other values.
struct RowImage
{
    std::array<QByteArray, textFieldCount> texts;
    RowScalars scalars;

    QByteArrayView text(Field field) const { return texts[std::size_t(fieldDef(field).textSlot)]; }
    bool operator==(const RowImage& other) const = default;
};

// One change of the catalogue as it reached the table: a row stored new,
// a row whose values changed, or a row removed. The images are the row's
// values before and after (a new row has no before, a removed one no after).
struct TableChange
{
    enum class Kind : unsigned char { Insert = 1, Update = 2, Delete = 3 };

    Kind kind = Kind::Insert;
    RowId row = NoRow;
    RowImage before;
    RowImage after;

    // The change that takes this one back.
    TableChange inverse() const;
    // The title the change is about, for telling the user.
    QString title() const;

    bool operator==(const TableChange& other) const = default;
};

// What one undo takes back: a single change, or the changes the user made
// in one go (the books of an import), applied in order and taken back in
// the reverse order.
struct ChangeStep
{
    std::vector<TableChange> changes;

    ChangeStep() = default;
    explicit ChangeStep(TableChange change) { changes.push_back(std::move(change)); }
    explicit ChangeStep(std::vector<TableChange> all)
        : changes(std::move(all))
    { }

    ChangeStep inverse() const;
    bool isSingle() const { return changes.size() == 1; }

    bool operator==(const ChangeStep& other) const = default;
};
