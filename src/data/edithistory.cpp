#include "data/edithistory.h"

void EditHistory::record(const ChangeStep& step)
{
    m_steps.resize(m_done);
    m_steps.push_back(step);
    ++m_done;
    m_unknownUndone = 0;
}

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_unknownUndone = 0;
}

void EditHistory::replayed(ChangeOrigin origin, const ChangeStep& step)
{
    switch (origin) {
    case ChangeOrigin::User:
        if (m_unknownUndone > 0)
            clear(); // the changes taken back are forgotten, known or not
        record(step);
        return;
    case ChangeOrigin::Undo:
        if (canUndo() && undoStep() == step)
            undone();
        else if (!canUndo())
            ++m_unknownUndone;
        else
            clear(); // not the history's own change: nothing is safe to take back
        return;
    case ChangeOrigin::Redo:
        if (m_unknownUndone > 0)
            --m_unknownUndone;
        else if (canRedo() && redoStep() == step)
            redone();
        else
            clear();
        return;
    }
}
