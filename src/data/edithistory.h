#pragma once

#include "data/journalformat.h"
#include "data/tablechange.h"

#include <cstddef>
#include <vector>

// The changes of the session, which undo takes back one step at a time from
// the most recent and redo makes again. A step is one change, or the changes
// the user made in one go (an import). A change made by the user after an
// undo forgets the steps taken back.
//
// Replaying a journal rebuilds the history with replayed(): the journal of a
// session that was saved part-way holds undos of steps older than itself,
// which the history counts but cannot take back again.
class EditHistory
{
public:
    void record(const ChangeStep& step);
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_unknownUndone == 0 && m_done < m_steps.size(); }
    // The step that undo makes: the most recent step done, taken back.
    ChangeStep undoStep() const { return m_steps[m_done - 1].inverse(); }
    // The step that redo makes: the step most recently taken back.
    const ChangeStep& redoStep() const { return m_steps[m_done]; }
    void undone() { --m_done; }
    void redone() { ++m_done; }

    // A step of a journal being replayed, with its origin.
    void replayed(ChangeOrigin origin, const ChangeStep& step);

    std::size_t size() const { return m_steps.size(); }

private:
    std::vector<ChangeStep> m_steps;
    // The steps before this index are done, those from it on taken back.
    std::size_t m_done = 0;
    // Steps older than the history, taken back in a replayed journal.
    std::size_t m_unknownUndone = 0;
};
