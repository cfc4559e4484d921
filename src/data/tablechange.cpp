#include "data/tablechange.h"

#include "data/codepage.h"

TableChange TableChange::inverse() const
{
    switch (kind) {
    case Kind::Insert:
        return {Kind::Delete, row, after, {}};
    case Kind::Delete:
        return {Kind::Insert, row, {}, before};
    case Kind::Update:
        break;
    }
    return {Kind::Update, row, after, before};
}

QString TableChange::title() const
{
    const RowImage& values = kind == Kind::Insert ? after : before;
    return CodePage::windows1252().decode(values.text(Field::Titolo));
}

ChangeStep ChangeStep::inverse() const
{
    ChangeStep back;
    back.changes.reserve(changes.size());
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        back.changes.push_back(change->inverse());
    return back;
}
