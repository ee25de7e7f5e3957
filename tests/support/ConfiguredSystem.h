#pragma once

#include "SiteFixture.h"

#include <QStringList>
#include <memory>

class Connection;

// The site's system database as a first start leaves it: con, and the
// configuration tables with their default rows and every added column.
std::unique_ptr<Connection> openConfiguredSystem(SiteFixture &site);

// The rows of table as SQL literals, in the order they were added
// ("2,9600,8,'N',1"), so that a text '2', a number 2 and NULL stay apart.
QStringList rowsOf(Connection &db, const QString &table, const QStringList &columns);
