#pragma once

#include "db/Connection.h"
#include "db/DbError.h"

#include <QSqlError>

// The one place where engine errors become the suite's conditions.
class ErrorMapper
{
public:
    enum class Phase { Opening, Statement };

    static DbError map(Connection::Engine engine, Phase phase, const QSqlError &error,
                       const QString &statement = {});
};
