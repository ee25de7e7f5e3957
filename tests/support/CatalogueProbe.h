#pragma once

class Session;

// What the session's catalogue link holds, asked on the link's own thread.
struct CatalogueState
{
    bool open = false;
    int logins = 0;
};
CatalogueState catalogueState(Session &session);

// Runs the event loop until every request posted to the link has answered;
// false if one is still waiting after timeoutMs.
bool waitForCatalogue(Session &session, int timeoutMs = 30000);
