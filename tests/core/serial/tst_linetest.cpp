#include "ConfiguredSystem.h"
#include "ProgramRun.h"
#include "PseudoTerminals.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "serial/LineTest.h"
#include "serial/SerialCodec.h"

#include <QFile>
#include <QTest>
#include <unistd.h>

// A scale and a proximity reader played on real pseudo-terminals, tried from
// the command line as an installer does over SSH. A pseudo-terminal keeps
// the speed and the stop bits it is given but always reads back 8 bits
// without parity, so what got there is checked on those two.
class TestLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void controlBytesByName_data();
    void controlBytesByName();
    void probes_data();
    void probes();
    void receivedIsToldAsKept_data();
    void receivedIsToldAsKept();
    void deviceWithoutPermission();
    void theOpenDatabaseIsNeverOpenedAsAPort();
    void portsListsWhatExists();

private:
    using Result = ProgramRun;
    // Runs the program while the peer keeps answering.
    static Result run(const QStringList &arguments, const QStringList &prefix = {});
};

namespace {

// Scale 7 on COM 3 at 4800 baud, 7 bits, odd parity, 2 stop bits; the
// reader on COM 3 at 9600 baud, 8 bits, no parity, 1 stop bit.
void storeLines(Connection &db)
{
    db.execute("INSERT INTO bascula VALUES (7, 3, 4800, 7, 'i', 2)");
    db.execute("DELETE FROM proximidad");
    db.execute("INSERT INTO proximidad VALUES (3, 9600, 8, 'N', 1)");
}

} // namespace

void TestLineTest::initTestCase()
{
    if (!PseudoTerminals().isReady()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("socat is missing: run the tests through scripts/test.sh");
        QSKIP("socat is missing");
    }
}

TestLineTest::Result TestLineTest::run(const QStringList &arguments, const QStringList &prefix)
{
    if (prefix.isEmpty())
        return ProgramRun::of(QStringLiteral(TPVCONFIG_BINARY), arguments);
    return ProgramRun::of(
        prefix.first(), prefix.mid(1) + QStringList{QStringLiteral(TPVCONFIG_BINARY)} + arguments);
}

void TestLineTest::controlBytesByName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("weight frame") << QByteArray("\x02  1.234kg\x03") << "<STX>  1.234kg<ETX>";
    QTest::newRow("card and line end") << QByteArray("0012345678\r\n") << "0012345678<CR><LF>";
    QTest::newRow("others by number")
        << QByteArray("\x1b\x00\x7f\xff", 4) << "<0x1B><0x00><0x7F><0xFF>";
}

void TestLineTest::controlBytesByName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(LineTestResult::shown(bytes), shown);
}

void TestLineTest::probes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("peer"); // scale, reader, silent, missing, none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    const QString scaleOpened = "Puerto COM 3 (DEVICE) abierto: 4800 baudios, 8 bits de datos, "
                                "paridad ninguna, 2 bits de parada.";
    const QString scaleAsked = "Se pidió 4800 baudios, 7 bits de datos, paridad impar, 2 bits de "
                               "parada";
    QTest::newRow("scale answers ENQ")
        << "--probe-scale"
        << "scale" << 0
        << QStringList{scaleOpened, scaleAsked, "Se ha enviado la petición de peso ENQ (0x05)",
                       "Recibidos 11 bytes:\n<STX>  1.234kg<ETX>"};
    QTest::newRow("reader sends a card")
        << "--probe-proximity"
        << "reader" << 0
        << QStringList{"Puerto COM 3 (DEVICE) abierto: 9600 baudios, 8 bits de datos, paridad "
                       "ninguna, 1 bit de parada.",
                       "0012345678<CR><LF>"};
    QTest::newRow("nothing arrives")
        << "--probe-scale"
        << "silent" << 1
        << QStringList{"No se ha recibido nada en 3 s por COM 3 (DEVICE)", "encendido", "cable"};
    QTest::newRow("device missing")
        << "--probe-scale"
        << "missing" << 2 << QStringList{"No se ha podido abrir COM 3 (MISSING)", "--com 3=RUTA"};
    QTest::newRow("no stored settings")
        << "--probe-proximity"
        << "none" << 2 << QStringList{"el lector de proximidad no tiene ajustes guardados"};
    // Never tried as COM 9 and 19200, as the reader's list search once showed them.
    QTest::newRow("a speed the lists lack")
        << "--probe-proximity"
        << "unlisted" << 2
        << QStringList{"el lector de proximidad tiene guardado Velocidad = 38400, que no está en "
                       "la lista"};
    // Bounded whatever the device does: a flood ends at the first bytes kept,
    // shown in lines, with how many more there were.
    QTest::newRow("a device that never stops")
        << "--probe-scale"
        << "flood" << 0
        << QStringList{"Recibidos 4096 bytes, y la prueba se ha cortado ahí",
                       "Se muestran los primeros 256:\n<0xA5><0xA5>", "con errores"};
    QTest::newRow("a device that goes away")
        << "--probe-scale"
        << "gone" << 1 << QStringList{"El dispositivo se ha desconectado"};
    QTest::newRow("bytes left from before are not the answer")
        << "--probe-scale"
        << "stale" << 1 << QStringList{"No se ha recibido nada"};
}

void TestLineTest::probes()
{
    QFETCH(QString, mode);
    QFETCH(QString, peer);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    if (peer == "none")
        db->execute("DELETE FROM proximidad");
    else
        storeLines(*db);
    if (peer == "unlisted")
        db->execute("UPDATE proximidad SET Velocidad = 38400");
    PseudoTerminals line;
    QVERIFY(line.isReady());
    if (peer == "scale")
        line.answerEnquiry("\x02  1.234kg\x03");
    else if (peer == "reader")
        line.sendAfter(1500, "0012345678\r\n");
    else if (peer == "flood")
        line.flood();
    else if (peer == "gone")
        line.closeAfter(1000);
    else if (peer == "stale")
        line.sendNow("\x02  9.999kg\x03");
    const QString device = peer == "missing" ? site.root() + "/ttyNONE" : line.device();
    QStringList arguments{"--root", site.root(), "--com", "3=" + device, mode};
    if (mode == "--probe-scale")
        arguments << "7";
    const Result result = run(arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
    // Never more than the first bytes, however many came.
    QVERIFY(result.out.size() < 16 * LineTestResult::kShownBytes);
    for (const QString &printed : result.out.split('\n'))
        QVERIFY2(printed.size() <= 200, qPrintable(printed));
    const QString all = result.out + result.err;
    for (QString expected : said) {
        expected.replace("MISSING", device).replace("DEVICE", device);
        QVERIFY2(all.contains(expected), qPrintable(all));
    }
    // Listening is said once the port is open, never before a failure to open it.
    QCOMPARE(all.count("Escuchando 3 s por COM 3 (" + device + ")...") +
                 all.count("Escuchando 10 s por COM 3 (" + device + ")..."),
             peer == "missing" || peer == "none" || peer == "unlisted" ? 0 : 1);
    if (peer == "missing")
        QVERIFY(result.out.startsWith("No se ha podido abrir"));
    // The scale heard its weight request, and nothing is ever written to a reader.
    if (peer != "flood" && peer != "gone")
        QCOMPARE(line.heard(), QByteArray(peer == "reader" || peer == "none" || peer == "missing" ||
                                                  peer == "unlisted"
                                              ? ""
                                              : "\x05"));
}

// The count is of the bytes kept, the ones the message can speak for; a
// device cut short is said to have been, and what is shown is said too.
void TestLineTest::receivedIsToldAsKept_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("said");
    QTest::newRow("one") << 1 << "\nRecibido 1 byte:\nA";
    QTest::newRow("all shown") << 256 << "\nRecibidos 256 bytes:\nAAAA";
    QTest::newRow("more than shown")
        << 257 << "\nRecibidos 257 bytes; se muestran los primeros 256:\nAAAA";
    QTest::newRow("cut") << int(LineTestResult::kKeptBytes)
                         << "\nRecibidos 4096 bytes, y la prueba se ha cortado ahí: el aparato no "
                            "dejaba de enviar. Se muestran los primeros 256:\nAAAA";
}

void TestLineTest::receivedIsToldAsKept()
{
    QFETCH(int, count);
    QFETCH(QString, said);
    LineTestResult result;
    result.outcome = LineTestResult::Outcome::Received;
    result.com = 3;
    result.device = "/dev/ttyS2";
    result.received = QByteArray(count, 'A');
    const QString text = result.text();
    QVERIFY2(text.contains(said), qPrintable(text));
    QCOMPARE(text.count('A'), qMin(count, int(LineTestResult::kShownBytes)));
    QVERIFY(!text.contains("bytes más"));
}

void TestLineTest::deviceWithoutPermission()
{
    if (::geteuid() != 0)
        QSKIP("needs root to drop to an unprivileged user");
    SiteFixture site;
    storeLines(*openConfiguredSystem(site));
    PseudoTerminals line;
    QVERIFY(line.isReady());
    // The site is readable by anyone; the device, as a pseudo-terminal is,
    // only by its owner.
    for (const QString &path :
         {site.root(), site.root() + "/talpiron", site.root() + "/talpiron/tpv",
          QFileInfo(line.device()).absolutePath()})
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ExeOther |
                                        QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(site.systemPath(), QFile::permissions(site.systemPath()) |
                                                 QFile::ReadOther | QFile::WriteOther);
    const Result result =
        run({"--root", site.root(), "--com", "3=" + line.device(), "--probe-scale", "7"},
            {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.out.contains("No se ha podido abrir COM 3") &&
                 result.out.contains("grupo dialout"),
             qPrintable(result.out + result.err));
}

void TestLineTest::theOpenDatabaseIsNeverOpenedAsAPort()
{
    // As in the window, which holds the system database open while it tries
    // a line: a port mapped to it (or to a link to it) is refused unopened.
    SiteFixture site;
    const auto db = openConfiguredSystem(site);
    PlatformOptions options = site.options();
    const QString link = site.root() + "/ttyS2";
    QVERIFY(QFile::link(site.systemPath(), link));
    options.comDevices.insert(3, link);
    LineTest test(LineTest::Device::Scale, SerialLine{{2, 0, 0, 0, 0}}, options);
    const LineTestResult result = test.run();
    QCOMPARE(result.outcome, LineTestResult::Outcome::CannotOpen);
    QCOMPARE(result.exitCode(), 2);
    QCOMPARE(result.text(),
             QString("No se ha podido abrir COM 3 (%1): es un fichero de una base de "
                     "datos que este programa tiene abierta.")
                 .arg(link));
}

void TestLineTest::portsListsWhatExists()
{
    PseudoTerminals line;
    QVERIFY(line.isReady());
    const Result result =
        run({"--com", "4=" + line.device(), "--com", "5=/dev/ttyNONE", "--ports"});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    for (const QString &text : lines)
        QVERIFY2(text.contains(" = "), qPrintable(text));
    // Every port mapped by hand is there, with its device, present or not.
    QVERIFY2(lines.contains(line.device() + " = COM 4"), qPrintable(result.out));
    QVERIFY2(lines.contains("/dev/ttyNONE = COM 5 (no existe)"), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(TestLineTest)
#include "tst_linetest.moc"
