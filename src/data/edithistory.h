#pragma once

#include "data/journalformat.h"
#include "data/tablechange.h"

#include <cstddef>
#include <vector>

// The changes of the session, which undo takes back one by one from the most
// recent and redo makes again. A change made by the user after an undo
// forgets the changes taken back.
//
// Replaying a journal rebuilds the history with replayed(): the journal of a
// session that was saved part-way holds undos of changes older than itself,
// which the history counts but cannot take back again.
class EditHistory
{
public:
    void record(const TableChange& change);
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_unknownUndone == 0 && m_done < m_changes.size(); }
    // The change that undo makes: the most recent change done, taken back.
    TableChange undoChange() const { return m_changes[m_done - 1].inverse(); }
    // The change that redo makes: the change most recently taken back.
    const TableChange& redoChange() const { return m_changes[m_done]; }
    void undone() { --m_done; }
    void redone() { ++m_done; }

    // A change of a journal being replayed, with its origin.
    void replayed(ChangeOrigin origin, const TableChange& change);

    std::size_t size() const { return m_changes.size(); }

private:
    std::vector<TableChange> m_changes;
    // The changes before this index are done, those from it on taken back.
    std::size_t m_done = 0;
    // Changes older than the history, taken back in a replayed journal.
    std::size_t m_unknownUndone = 0;
};
