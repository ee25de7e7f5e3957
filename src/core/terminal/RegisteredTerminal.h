#pragma once

#include <QString>

// A terminal the suite has registered in icierre; read only here.
struct RegisteredTerminal
{
    QString name;              // Nomtpv; Null reads as empty
    bool remoteOrders = false; // telecomanda; Null reads as false
};
