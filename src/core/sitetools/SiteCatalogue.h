#pragma once

#include "db/DbError.h"
#include "terminal/TerminalCatalogue.h"

#include <optional>

class Recordset;
class Session;

// The catalogue as the commands without a window reach it: the one con
// names, through the session's link, waited for here.
namespace SiteCatalogue {

// Points the session at the catalogue of con's row and logs in; what failed
// when it could not.
std::optional<DbError> logIn(Session &session, const Recordset &con);
// The profiles and the registered terminals in one round trip, on the
// connection logIn() opened. Throws DbError.
TerminalCatalogue read(Session &session);

} // namespace SiteCatalogue
