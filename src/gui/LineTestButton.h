#pragma once

#include "serial/LineTest.h"

#include <QPushButton>

class MessagePath;
class Session;
class SerialLists;

// "Probar": tries the serial line with the settings on the screen, not the
// stored ones, while a countdown with "Cancelar" runs, and tells what arrived
// in one message. Enabled while all five lists have a choice; touches neither
// the fields nor the database.
class LineTestButton : public QPushButton
{
    Q_OBJECT
public:
    LineTestButton(const QString &name, LineTest::Device device, const SerialLists &lists,
                   Session &session, MessagePath &messages, QWidget *panel);

    // Follows the lists: enabled once each has a choice.
    void follow();

private:
    void runTest();

    LineTest::Device m_device;
    const SerialLists &m_lists;
    Session &m_session;
    MessagePath &m_messages;
};
