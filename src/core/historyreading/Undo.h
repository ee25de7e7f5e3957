#pragma once

#include "historyreading/UndoPlan.h"

#include <variant>

class Connection;

// Going back on one change set: its records get the values they held
// before it, as a new change set ("deshace el cambio N"), and only where
// each record still holds what the change left. Throws DbError when the
// site cannot be read or written.
class Undo
{
public:
    Undo(Connection &system, qint64 id);

    // What it would do, read as the site is now, once what others changed
    // is recorded.
    UndoPlan plan();
    // Writes back every record of agreed but those in conflict, in one
    // write transaction that reads the site again first: anything changed
    // since agreed was read refuses the whole. The new change set's number,
    // or why nothing was written.
    std::variant<qint64, QString> run(const UndoPlan &agreed);

private:
    UndoPlan planNow();
    void readRecords(UndoPlan &plan);
    void match(UndoRecord &record);
    void writeBack(const UndoRecord &record);

    Connection &m_system;
    qint64 m_id;
};
