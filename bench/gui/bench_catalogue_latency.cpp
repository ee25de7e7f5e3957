// Round trips to the SQL catalogue per user action, through a relay that
// adds a round-trip time, and the time to the window taking keys against a
// minimal Qt window shown in the same run.
//   bench_catalogue_latency ROOT STANDIN_PORT [ROUND_TRIP_MS]
// ROOT holds a site whose con names catalogue TPVBENCH; the relay's port is
// written into con here.

#include "LatencyRelay.h"
#include "db/PlatformOptions.h"
#include "gui/MainWindow.h"
#include "messages/MessagePath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

// Answers every question "Sí" and shows nothing.
class QuietPath : public MessagePath
{
protected:
    void present(Icon, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "  (message: %s | %s)\n", qPrintable(title), qPrintable(text));
    }
    Answer answer(Choices, const QString &, const QString &) override { return Answer::Yes; }
};

template <typename T = QWidget> T *control(QWidget *window, const char *name)
{
    T *widget = window->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

struct Step
{
    const char *action;
    int roundTrips;
    qint64 serverMs;
};

// Runs action, then the event loop until the relay has been quiet for a
// while: what the action cost the catalogue, however it waits for it.
Step measure(const char *name, LatencyRelay &relay, const std::function<void()> &action)
{
    const int before = relay.roundTrips();
    QElapsedTimer clock;
    clock.start();
    const qint64 startedAt = relay.lastActivity();
    action();
    qint64 quietSince = clock.elapsed();
    qint64 last = relay.lastActivity();
    while (clock.elapsed() - quietSince < 400) {
        QTest::qWait(20);
        if (relay.lastActivity() != last) {
            last = relay.lastActivity();
            quietSince = clock.elapsed();
        }
    }
    const int trips = relay.roundTrips() - before;
    // From the action to the last byte it caused.
    const qint64 busy = trips == 0 || last == startedAt ? 0 : quietSince;
    return {name, trips, busy};
}

// Presses Escape on the dialog named name as soon as it shows: the action
// that opens it waits in the dialog's own loop.
void leaveBoxWhenShown(const QString &name)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) {
                QTest::keyClick(widget, Qt::Key_Escape);
                poll->deleteLater();
                return;
            }
        }
    });
    poll->start(50);
}

qint64 timeToKeys(const std::function<QWidget *()> &make)
{
    QElapsedTimer clock;
    clock.start();
    QWidget *window = make();
    if (!window)
        qFatal("the window did not start");
    window->show();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the window never took the keyboard");
    return clock.nsecsElapsed() / 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        qFatal("usage: bench_catalogue_latency ROOT STANDIN_PORT [ROUND_TRIP_MS]");
    const QString root = args[1];
    const int roundTripMs = args.size() > 3 ? args[3].toInt() : 100;

    LatencyRelay relay(quint16(args[2].toUInt()), roundTripMs);
    QThread relayThread;
    relay.moveToThread(&relayThread);
    relayThread.start();
    QMetaObject::invokeMethod(
        &relay, [&relay] { relay.listen(); }, Qt::BlockingQueuedConnection);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(root + QStringLiteral("/talpiron/tpv/TLPNSYS.MDB"));
        if (!db.open())
            qFatal("cannot open the bench site");
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE con SET ConServer = ?"));
        update.addBindValue(QStringLiteral("127.0.0.1,%1").arg(relay.port()));
        if (!update.exec())
            qFatal("cannot point con at the relay");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    PlatformOptions options;
    options.driveRoot = root;
    options.odbcDriver = QStringLiteral("PostgreSQL Unicode");
    // Nothing answers the search; its wait is not the catalogue's.
    options.discoverTargets = {QStringLiteral("127.0.0.1:9")};
    options.discoverTimeoutMs = 50;

    // Both windows once before measuring: fonts, plugins and the driver load.
    std::unique_ptr<QWidget> minimal;
    QuietPath messages;
    std::unique_ptr<MainWindow> window;
    for (int warm = 0; warm < 2; ++warm) {
        minimal.reset();
        window.reset();
        const qint64 minimalUs = timeToKeys([&minimal] {
            minimal = std::make_unique<QWidget>();
            new QLineEdit(minimal.get());
            return minimal.get();
        });
        const int before = relay.roundTrips();
        const qint64 windowUs = timeToKeys([&] {
            window = std::make_unique<MainWindow>(options, &messages);
            return window->start() == Outcome::Continue ? window.get() : nullptr;
        });
        const int tripsBeforeKeys = relay.roundTrips() - before;
        const Step login = measure("start-up login, after the keys", relay, [] {});
        if (warm == 0)
            continue;
        std::printf("catalogue through a relay adding %d ms of round trip\n\n", roundTripMs);
        std::printf("start-up to keys: %.1f ms, a minimal Qt window %.1f ms: ratio %.2f\n",
                    windowUs / 1000.0, minimalUs / 1000.0, double(windowUs) / double(minimalUs));
        std::printf("\n%-34s %12s %12s\n", "action", "round trips", "server ms");
        // Begun on the link's thread before the keys; the window did not wait.
        std::printf("%-34s %12d %12s\n", "start-up, before the keys", tripsBeforeKeys, "-");
        std::printf("%-34s %12d %12lld\n", login.action, login.roundTrips,
                    static_cast<long long>(login.serverMs));
    }

    const auto enter = [&window] {
        control<QLineEdit>(window.get(), "txacceso")->setText(QStringLiteral("KDWZ4"));
        control<QPushButton>(window.get(), "btaceptar")->click();
    };
    const auto next = [&window] { control<QPushButton>(window.get(), "cmdSiguiente")->click(); };
    const auto openTerminals = [&window] {
        control<QPushButton>(window.get(), "PushButton2")->click();
    };
    enter();
    std::vector<Step> steps{
        measure("\"Siguiente >>\", nothing changed", relay, next),
        // Pressed and let go as a mouse does, not clicked from code.
        measure("a mouse press on \"Siguiente >>\"", relay,
                [&window] {
                    QTest::mouseClick(control<QPushButton>(window.get(), "cmdSiguiente"),
                                      Qt::LeftButton);
                }),
        measure("opening the terminals panel", relay, openTerminals),
        measure("loading a terminal", relay,
                [&] {
                    auto *code = control<QLineEdit>(window.get(), "txtCodTPV");
                    code->setText(QStringLiteral("1"));
                    QTest::keyClick(code, Qt::Key_Return);
                }),
        measure(
            "saving it", relay,
            [&] {
                control<QLineEdit>(window.get(), "txtNomPuerto")->setText(QStringLiteral("LPT2"));
                control<QPushButton>(window.get(), "cmdGuardar")->click();
            }),
        measure("loading it again", relay,
                [&] {
                    auto *code = control<QLineEdit>(window.get(), "txtCodTPV");
                    code->setText(QStringLiteral("1"));
                    QTest::keyClick(code, Qt::Key_Return);
                }),
        // The box lists the registered terminals and previews the copy; it
        // is left by Escape once it shows.
        measure("opening \"Copiar a otros TPV…\"", relay,
                [&] {
                    leaveBoxWhenShown(QStringLiteral("frmCopiarTPV"));
                    control<QPushButton>(window.get(), "cmdCopiarTPV")->click();
                }),
        measure("opening the terminals panel again", relay,
                [&] {
                    control<QPushButton>(window.get(), "PushButton1")->click();
                    control<QPushButton>(window.get(), "PushButton2")->click();
                }),
    };
    // Again in a window of its own, after a connection test has put a
    // connection of its own in place.
    window.reset();
    timeToKeys([&] {
        window = std::make_unique<MainWindow>(options, &messages);
        return window->start() == Outcome::Continue ? window.get() : nullptr;
    });
    measure("start-up login", relay, [] {});
    enter();
    steps.push_back(measure("\"..\", the same names", relay,
                            [&] { control<QPushButton>(window.get(), "cmdprobarCon")->click(); }));
    steps.push_back(measure("\"Siguiente >>\" after \"..\"", relay, next));
    steps.push_back(measure("opening the terminals panel then", relay, openTerminals));
    for (const Step &step : steps)
        std::printf("%-34s %12d %12lld\n", step.action, step.roundTrips,
                    static_cast<long long>(step.serverMs));
    window.reset();
    QMetaObject::invokeMethod(&relay, [&relay] { relay.thread()->quit(); });
    relayThread.wait();
    return 0;
}
