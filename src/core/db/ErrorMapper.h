#pragma once

#include "db/Connection.h"
#include "db/DbError.h"

#include <QSqlError>
#include <initializer_list>

// The one place where engine errors become the suite's conditions.
class ErrorMapper
{
public:
    enum class Phase { Opening, Statement };

    static DbError map(Connection::Engine engine, Phase phase, const QSqlError &error,
                       const QString &statement = {});
    // Whether an engine's text holds any of the phrases, in any case: drivers
    // are told apart by their words where they give no number.
    static bool mentions(const QString &text, std::initializer_list<const char *> phrases);
};
