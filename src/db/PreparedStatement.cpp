/*
 * Wraps one prepared QSqlQuery so it can be run again and again: run() binds the values by
 * position and throws the mapped DbError when exec() fails.
 */
#include "db/PreparedStatement.h"

#include "db/ErrorMapper.h"

PreparedStatement::PreparedStatement(QSqlQuery &&query, Connection::Engine engine)
    : m_query(std::move(query))
    , m_engine(engine)
{
}

void PreparedStatement::run(const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        throw ErrorMapper::map(m_engine, ErrorMapper::Phase::Statement, m_query.lastError(),
                               m_query.lastQuery());
}
