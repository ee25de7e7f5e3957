/*
 * Tests the serial line built from the lists' current choices. The button is enabled only while
 * that line has no missing setting; a click builds a LineTest from it and the session options,
 * then blocks in a local event loop until the test emits finished. A window-modal countdown, shown
 * only once the test is listening, is advanced each second by a timer, and its Cancelar calls
 * LineTest::cancel. Afterwards the window is reactivated and the result is told in one message,
 * unless it was cancelled.
 */
#include "gui/LineTestButton.h"

#include "gui/KeyboardPolicy.h"
#include "gui/SerialLists.h"
#include "messages/MessagePath.h"
#include "settings/Session.h"

#include <QComboBox>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

LineTestButton::LineTestButton(const QString &name, LineTest::Device device,
                               const SerialLists &lists, Session &session, MessagePath &messages,
                               QWidget *panel)
    : QPushButton(QStringLiteral("P&robar"), panel), m_device(device), m_lists(lists),
      m_session(session), m_messages(messages)
{
    setObjectName(name);
    setAutoDefault(false);
    setToolTip(QStringLiteral("Prueba el puerto con estos ajustes y muestra lo que llega"));
    for (const SerialSetting setting : kSerialSettings)
        connect(lists.list(setting), &QComboBox::currentIndexChanged, this,
                &LineTestButton::follow);
    connect(this, &QPushButton::clicked, this, &LineTestButton::runTest);
    follow();
}

void LineTestButton::follow()
{
    setEnabled(!m_lists.line().firstMissing());
}

void LineTestButton::runTest()
{
    const SerialLine line = m_lists.line();
    // Read again at the click, so the test uses what the lists show now.
    if (line.firstMissing())
        return;
    LineTest test(m_device, line, m_session.options());
    QProgressDialog countdown(window());
    countdown.setObjectName(QStringLiteral("lineTestProgress"));
    countdown.setWindowTitle(MessagePath::defaultTitle());
    countdown.setCancelButtonText(QStringLiteral("Cancelar"));
    countdown.setRange(0, test.seconds());
    // Without these three, reaching the maximum would hide or reset the dialog before the test
    // ends; the finished signal decides when it goes.
    countdown.setAutoClose(false);
    countdown.setAutoReset(false);
    countdown.setMinimumDuration(0);
    countdown.setWindowModality(Qt::WindowModal);
    int left = test.seconds();
    const auto showLeft = [&] {
        countdown.setLabelText(QStringLiteral("Escuchando por COM %1 (%2)...\nQuedan %3 s.")
                                   .arg(test.com())
                                   .arg(test.device())
                                   .arg(left));
        countdown.setValue(test.seconds() - left);
    };
    QTimer second;
    second.setInterval(1000);
    connect(&second, &QTimer::timeout, &countdown, [&] {
        // Clamped at zero: with 5 seconds, five ticks bring left to 0 and the bar to 5, and a
        // sixth tick keeps both there.
        left = qMax(0, left - 1);
        showLeft();
    });
    connect(&countdown, &QProgressDialog::canceled, &test, &LineTest::cancel);

    LineTestResult result;
    QEventLoop waiting;
    connect(&test, &LineTest::finished, &waiting, [&](const LineTestResult &done) {
        result = done;
        waiting.quit();
    });
    // Counted down only once the port is open: a port that cannot be opened
    // is never listened to.
    connect(&test, &LineTest::listening, &countdown, [&] {
        showLeft();
        countdown.show();
        second.start();
    });
    test.start();
    // The nested loop keeps the timer and the test's signals running; the locals the lambdas
    // capture by reference stay alive until it returns.
    waiting.exec();
    second.stop();
    countdown.hide();
    // Before the message, so the focus is back in this window when it appears.
    KeyboardPolicy::reactivate(this);
    if (result.outcome != LineTestResult::Outcome::Cancelled)
        m_messages.show(result.outcome == LineTestResult::Outcome::CannotOpen
                            ? MessagePath::Icon::Critical
                            : MessagePath::Icon::Information,
                        QStringLiteral("Prueba del puerto serie"), result.text());
    setFocus();
}
