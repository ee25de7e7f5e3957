#pragma once

#include <QString>
#include <optional>

// One row of pconfig. Lists are held by their position; a Null or a stored
// value outside its list is held as nothing, so that it shows as no
// selection and a save asks for it.
struct TerminalRecord
{
    QString terminal;                  // pconfTpv
    std::optional<qint64> printerCode; // pconfCod
    QString portName;                  // pconfPuerto
    std::optional<int> drawerKind;     // pconfCajon
    // pconfCajPuerto; meaningful, and written, only with a drawer on a serial port.
    std::optional<int> drawerPort;
    bool logo = false;            // pconflogo
    bool alwaysPrint = false;     // pconfsiempre
    bool alwaysSend = false;      // enviarsp
    bool suppressCharges = false; // Suprcargos
    bool groupCharges = false;    // agruparcargos
    std::optional<int> language;  // pconfidioma
    qint64 profile = 0;           // idperfil; 0 is none
    bool proximity = false;       // proximidad
    bool cashLink = false;        // Cashconnect
    QString cashPath;             // Cashruta, as stored

    static constexpr int kSerialPortDrawer = 2;
    bool drawerOnSerialPort() const { return drawerKind.value_or(0) >= kSerialPortDrawer; }

    bool operator==(const TerminalRecord &) const = default;
};
