#include "CatalogueProbe.h"

#include "catalogue/CatalogueConnection.h"
#include "settings/Session.h"

#include <QTest>

CatalogueState catalogueState(Session &session)
{
    CatalogueState state;
    // run() waits for the answer, so the state may be filled by reference.
    session.catalogue.run(CatalogueLink::Kind::Login, [&state](CatalogueConnection &catalogue) {
        state = {catalogue.isOpen(), catalogue.logins()};
    });
    return state;
}

bool waitForCatalogue(Session &session, int timeoutMs)
{
    return QTest::qWaitFor([&session] { return session.catalogue.idle(); }, timeoutMs);
}
