#include "data/edithistory.h"

void EditHistory::record(const TableChange& change)
{
    m_changes.resize(m_done);
    m_changes.push_back(change);
    ++m_done;
    m_unknownUndone = 0;
}

void EditHistory::clear()
{
    m_changes.clear();
    m_done = 0;
    m_unknownUndone = 0;
}

void EditHistory::replayed(ChangeOrigin origin, const TableChange& change)
{
    switch (origin) {
    case ChangeOrigin::User:
        if (m_unknownUndone > 0)
            clear(); // the changes taken back are forgotten, known or not
        record(change);
        return;
    case ChangeOrigin::Undo:
        if (canUndo() && undoChange() == change)
            undone();
        else if (!canUndo())
            ++m_unknownUndone;
        else
            clear(); // not the history's own change: nothing is safe to take back
        return;
    case ChangeOrigin::Redo:
        if (m_unknownUndone > 0)
            --m_unknownUndone;
        else if (canRedo() && redoChange() == change)
            redone();
        else
            clear();
        return;
    }
}
