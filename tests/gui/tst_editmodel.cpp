#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WorkingWindow.h"
#include "db/ConnectionStrings.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// A stored setting is never replaced by fields that belong to another record
// or that the user never saw: each road that did so once, in the window.
namespace {

const QString kUnsaved = "Hay cambios sin guardar. ¿Desea guardarlos?";

const QStringList kPrinterColumns{"prnCod", "prnDes", "prnTipo"};
const QStringList kTerminalColumns{"pconfTpv", "pconfCod", "pconfPuerto", "pconfidioma"};
const QStringList kScaleColumns{"BasCod", "BasCom", "BasVel"};
const QStringList kReaderColumns{"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"};
const QStringList kScaleLists{"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"};
const QStringList kReaderLists{"cbCOM", "cbVel", "cbNBits", "cbParidad", "cbBitsPar"};

// A catalogue of the test's own in the shared stand-in, which the test may
// change under the window; dropped when it goes.
class OwnCatalogue
{
public:
    explicit OwnCatalogue(const PlatformOptions &options)
        : m_name(QStringLiteral("tpvown%1").arg(QCoreApplication::applicationPid())),
          m_options(options)
    {
        admin()->execute("CREATE DATABASE " + m_name);
        m_catalogue = Connection::open(
            ConnectionStrings::catalogue(SiteFixture::standInServer(), m_name), m_options);
        m_catalogue->execute("CREATE TABLE icierre (cierreCod VARCHAR(2) PRIMARY KEY, "
                             "Nomtpv VARCHAR(40), telecomanda BOOLEAN)");
        m_catalogue->execute("INSERT INTO icierre VALUES ('3', 'Comedor', true), "
                             "('4', 'Terraza', false)");
        m_catalogue->execute(
            "CREATE TABLE PerfilEnvio (idperfil INTEGER PRIMARY KEY, Descripcion VARCHAR(40))");
    }
    ~OwnCatalogue()
    {
        m_catalogue.reset();
        admin()->execute("DROP DATABASE " + m_name + " WITH (FORCE)");
    }

    QString name() const { return m_name; }
    Connection &connection() { return *m_catalogue; }

private:
    std::unique_ptr<Connection> admin() const
    {
        return Connection::open(
            ConnectionStrings::catalogue(SiteFixture::standInServer(), "talpiron"), m_options);
    }

    QString m_name;
    PlatformOptions m_options;
    std::unique_ptr<Connection> m_catalogue;
};

} // namespace

class TestEditModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void cancelPutsTheLoadedCodeBack_data();
    void cancelPutsTheLoadedCodeBack();
    void codeNeverLoadedIsAskedAboutBeforeReplacing_data();
    void codeNeverLoadedIsAskedAboutBeforeReplacing();
    void unregisteredTerminalIsNotStored();
    void yesSavesANewCodeAsTyped();
    void failedYesKeepsEverything();
    void noStartsTheNextTerminalFromWhatIsStored();
    void unchangedCodeAndTelecomandaAskNothing();
    void rowChangedByAnotherWriter_data();
    void rowChangedByAnotherWriter();
    void printerDeleteNamesTheTerminalsUsingIt();
    void storedRowMovedSinceTheLoad_data();
    void storedRowMovedSinceTheLoad();
    void deleteWithEditsAndAnotherCodeTyped_data();
    void deleteWithEditsAndAnotherCodeTyped();
    void terminalUnregisteredAfterThePanelOpened();
    void choicesBeforeTheCodeGoWithIt_data();
    void choicesBeforeTheCodeGoWithIt();

private:
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(window.get(), name);
    }
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }
    void open(const QString &navigation)
    {
        child<QPushButton>(navigation)->click();
        QVERIFY(waitForCatalogue(window->session()));
    }
    // Types into a field as a user does, replacing what it held; no Enter.
    void typeInto(const QString &name, const QString &text);
    void enter(const QString &name, const QString &text)
    {
        typeInto(name, text);
        QTest::keyClick(field(name), Qt::Key_Return);
    }
    void click(const QString &name) { QTest::mouseClick(child(name), Qt::LeftButton); }
    QStringList rows(const QString &table, const QStringList &columns) const
    {
        return rowsOf(*window->session().main, table, columns);
    }
    // One panel's road to an edit on a loaded record: load, edit one field.
    void loadAndEdit(const QString &panel);
    // Shows panel with code looked up (a panel without a key: as it opens).
    void load(const QString &panel, const QString &code);
    // Fills every field of the panel with the test's own record.
    void fillMine(const QString &panel);
    void choose(const QStringList &lists, const QStringList &texts)
    {
        for (qsizetype i = 0; i < lists.size(); ++i)
            child<QComboBox>(lists[i])->setCurrentText(texts[i]);
    }

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<RecordingMessagePath> messages;
    std::unique_ptr<MainWindow> window;
    // Another program writing the same system database.
    std::unique_ptr<Connection> other;
};

void TestEditModel::init()
{
    if (!SiteFixture::standInAvailable())
        return;
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    messages = std::make_unique<RecordingMessagePath>();
    window = openWorkingWindow(site->options(), *messages);
    QVERIFY(window);
    other = site->openSystem();
    other->execute("DELETE FROM printer");
    other->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES "
                   "(3, 'Star serie 3', '0'), (5, 'Star serie 5', '1')");
    other->execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, "
                   "pconfidioma) VALUES ('3', 5, 'LPT1', '0', '0'), ('1', 3, 'LPT2', '0', '1')");
    other->execute("INSERT INTO bascula (BasCod, BasCom, BasVel, BasBd, BasPar, BasStop) "
                   "VALUES (7, 2, 1200, 8, 'n', 1), (8, 1, 9600, 8, 'n', 1)");
}

void TestEditModel::cleanup()
{
    window.reset();
    other.reset();
    messages.reset();
    site.reset();
}

void TestEditModel::typeInto(const QString &name, const QString &text)
{
    QLineEdit *edit = field(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void TestEditModel::loadAndEdit(const QString &panel)
{
    if (panel == "printers") {
        open("PushButton1");
        enter("txtCod", "5");
        QTest::keyClicks(field("txtDes"), " EDIT");
    } else if (panel == "terminals") {
        open("PushButton2");
        enter("txtCodTPV", "3");
        typeInto("txtNomPuerto", "COM2");
    } else {
        open("PushButton3");
        enter("txtCodBas", "7");
        child<QComboBox>("cmbVel")->setCurrentText("4800");
    }
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(messages->asked.isEmpty());
}

void TestEditModel::cancelPutsTheLoadedCodeBack_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("codeField");
    QTest::addColumn<QString>("otherCode");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("printers") << "printers"
                              << "txtCod"
                              << "3"
                              << "5"
                              << "printer" << kPrinterColumns
                              << QStringList{"3,'Star serie 3','0'", "5,'Star serie 5 EDIT','1'"};
    QTest::newRow("terminals") << "terminals"
                               << "txtCodTPV"
                               << "2"
                               << "3"
                               << "pconfig" << kTerminalColumns
                               << QStringList{"'3',5,'COM2','0'", "'1',3,'LPT2','1'"};
    QTest::newRow("scale") << "scale"
                           << "txtCodBas"
                           << "8"
                           << "7"
                           << "bascula" << kScaleColumns << QStringList{"7,2,4800", "8,1,9600"};
}

void TestEditModel::cancelPutsTheLoadedCodeBack()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, panel);
    QFETCH(QString, codeField);
    QFETCH(QString, otherCode);
    QFETCH(QString, loaded);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, saved);
    loadAndEdit(panel);
    messages->answers << MessagePath::Answer::Cancel;
    enter(codeField, otherCode);
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, kUnsaved);
    // The edits stay, beside the code they belong to.
    QCOMPARE(field(codeField)->text(), loaded);
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(rows(table, columns), saved);
    QCOMPARE(messages->asked.size(), 1);
}

void TestEditModel::codeNeverLoadedIsAskedAboutBeforeReplacing_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    const QString printer = "La impresora 5 («Star serie 5») ya existe. ¿Desea reemplazarla?";
    const QString terminal = "El TPV 3 ya tiene configuración. ¿Desea reemplazarla?";
    const QStringList printersBefore{"3,'Star serie 3','0'", "5,'Star serie 5','1'"};
    const QStringList terminalsBefore{"'3',5,'LPT1','0'", "'1',3,'LPT2','1'"};
    QTest::newRow("printer, no") << "printers" << int(MessagePath::Answer::No) << printer
                                 << "printer" << kPrinterColumns << printersBefore;
    QTest::newRow("printer, yes") << "printers" << int(MessagePath::Answer::Yes) << printer
                                  << "printer" << kPrinterColumns
                                  << QStringList{"3,'Star serie 3','0'", "5,'Otra','0'"};
    QTest::newRow("terminal, no") << "terminals" << int(MessagePath::Answer::No) << terminal
                                  << "pconfig" << kTerminalColumns << terminalsBefore;
    QTest::newRow("terminal, yes")
        << "terminals" << int(MessagePath::Answer::Yes) << terminal << "pconfig" << kTerminalColumns
        << QStringList{"'3',3,'LPT9','2'", "'1',3,'LPT2','1'"};
}

void TestEditModel::codeNeverLoadedIsAskedAboutBeforeReplacing()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, panel);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    // The mouse's road: a code typed without Enter, the fields clicked into.
    if (panel == "printers") {
        open("PushButton1");
        click("txtCod");
        QTest::keyClicks(field("txtCod"), "5");
        click("txtDes");
        QTest::keyClicks(field("txtDes"), "Otra");
    } else {
        open("PushButton2");
        click("txtCodTPV");
        QTest::keyClicks(field("txtCodTPV"), "3");
        click("txtCodImp");
        QTest::keyClicks(field("txtCodImp"), "3");
        click("txtNomPuerto");
        QTest::keyClicks(field("txtNomPuerto"), "LPT9");
        child<QComboBox>("cmbIdioma")->setCurrentIndex(2);
    }
    messages->answers << MessagePath::Answer(answer);
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, question);
    QCOMPARE(rows(table, columns), stored);
    // "No" keeps what was typed, to be saved under another code or let go.
    if (MessagePath::Answer(answer) == MessagePath::Answer::No)
        QVERIFY(!field(panel == "printers" ? "txtDes" : "txtNomPuerto")->text().isEmpty());
}

void TestEditModel::unregisteredTerminalIsNotStored()
{
    REQUIRE_STAND_IN();
    open("PushButton2");
    enter("txtCodTPV", "3");
    typeInto("txtCodTPV", "4");
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->texts(), QStringList{"El TPV no está registrado"});
    QCOMPARE(rows("pconfig", kTerminalColumns),
             (QStringList{"'3',5,'LPT1','0'", "'1',3,'LPT2','1'"}));
}

void TestEditModel::yesSavesANewCodeAsTyped()
{
    REQUIRE_STAND_IN();
    open("PushButton1");
    click("txtCod");
    QTest::keyClicks(field("txtCod"), "40");
    click("txtDes");
    QTest::keyClicks(field("txtDes"), "Nueva");
    messages->answers << MessagePath::Answer::Yes;
    open("PushButton3");
    QCOMPARE(messages->asked.size(), 1);
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(child("frameBascula")->isVisible());
    QCOMPARE(rows("printer", kPrinterColumns),
             (QStringList{"3,'Star serie 3','0'", "5,'Star serie 5','1'", "40,'Nueva','0'"}));
}

void TestEditModel::failedYesKeepsEverything()
{
    REQUIRE_STAND_IN();
    // A terminal loaded, its printer code emptied: "Sí" cannot save it.
    open("PushButton2");
    enter("txtCodTPV", "3");
    typeInto("txtNomPuerto", "COM2");
    field("txtCodImp")->clear();
    typeInto("txtCodTPV", "1");
    messages->answers << MessagePath::Answer::Yes;
    open("PushButton3");
    QCOMPARE(messages->texts(), QStringList{"Faltan datos!!!\nFalta el código de impresora."});
    QVERIFY(child("frameConfig")->isVisible());
    QCOMPARE(field("txtCodTPV")->text(), "3");
    QCOMPARE(field("txtNomPuerto")->text(), "COM2");
    QCOMPARE(window->focusWidget(), field("txtCodImp"));
    QCOMPARE(rows("pconfig", kTerminalColumns),
             (QStringList{"'3',5,'LPT1','0'", "'1',3,'LPT2','1'"}));
}

void TestEditModel::noStartsTheNextTerminalFromWhatIsStored()
{
    REQUIRE_STAND_IN();
    open("PushButton2");
    enter("txtCodTPV", "3");
    typeInto("txtNomPuerto", "COM2");
    messages->answers << MessagePath::Answer::No;
    // Terminal 2 is registered and has no row: it starts from the panel.
    enter("txtCodTPV", "2");
    QCOMPARE(field("txtCodTPV")->text(), "2");
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
    QCOMPARE(messages->asked.size(), 1);
    // Nothing left to ask about.
    open("PushButton3");
    QCOMPARE(messages->asked.size(), 1);
}

void TestEditModel::unchangedCodeAndTelecomandaAskNothing()
{
    REQUIRE_STAND_IN();
    open("PushButton1");
    enter("txtCod", "5");
    QTest::keyClicks(field("txtDes"), " EDIT");
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        field("txtCod")->setFocus();
        QTest::keyClick(field("txtCod"), key);
        QCOMPARE(window->focusWidget(), field("txtDes"));
    }
    QVERIFY(messages->asked.isEmpty());
    QCOMPARE(field("txtDes")->text(), "Star serie 5 EDIT");

    messages->answers << MessagePath::Answer::No;
    open("PushButton2");
    enter("txtCodTPV", "3");
    auto *telecomanda = child<QRadioButton>("Option1");
    QVERIFY(telecomanda->isChecked());
    QTest::mouseClick(telecomanda, Qt::LeftButton);
    QVERIFY(telecomanda->isChecked());
    QCOMPARE(telecomanda->focusPolicy(), Qt::NoFocus);
    open("PushButton3");
    QCOMPARE(messages->asked.size(), 1);
}

void TestEditModel::rowChangedByAnotherWriter_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    const QString ending = " ha cambiado en la base de datos desde que se cargó. ¿Desea "
                           "reemplazarla?";
    const struct
    {
        const char *panel;
        const char *change;
        QString question;
        const char *table;
        QStringList columns;
        QStringList theirs;
        QStringList mine;
    } cases[] = {
        {"printers",
         "UPDATE printer SET prnDes = 'Suya' WHERE prnCod = 5",
         "La impresora 5" + ending,
         "printer",
         kPrinterColumns,
         {"3,'Star serie 3','0'", "5,'Suya','1'"},
         {"3,'Star serie 3','0'", "5,'Star serie 5 EDIT','1'"}},
        {"terminals",
         "UPDATE pconfig SET pconfidioma = '3' WHERE pconfTpv = '3'",
         "La configuración del TPV 3" + ending,
         "pconfig",
         kTerminalColumns,
         {"'3',5,'LPT1','3'", "'1',3,'LPT2','1'"},
         {"'3',5,'COM2','0'", "'1',3,'LPT2','1'"}},
        {"scale",
         "UPDATE bascula SET BasCom = 4 WHERE BasCod = 7",
         "La báscula 7" + ending,
         "bascula",
         kScaleColumns,
         {"7,4,1200", "8,1,9600"},
         {"7,2,4800", "8,1,9600"}},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s, no", c.panel)
            << c.panel << c.change << c.question << int(MessagePath::Answer::No) << c.table
            << c.columns << c.theirs;
        QTest::addRow("%s, yes", c.panel)
            << c.panel << c.change << c.question << int(MessagePath::Answer::Yes) << c.table
            << c.columns << c.mine;
    }
}

void TestEditModel::rowChangedByAnotherWriter()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, panel);
    QFETCH(QString, change);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    loadAndEdit(panel);
    other->execute(change);
    messages->answers << MessagePath::Answer(answer);
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, question);
    QCOMPARE(rows(table, columns), stored);
    if (MessagePath::Answer(answer) == MessagePath::Answer::No) {
        // Shown as it is now, with nothing left to ask about.
        open("PushButton5");
        QCOMPARE(messages->asked.size(), 1);
    }
}

void TestEditModel::printerDeleteNamesTheTerminalsUsingIt()
{
    REQUIRE_STAND_IN();
    other->execute("UPDATE pconfig SET pconfCod = 3");
    open("PushButton1");
    enter("txtCod", "3");
    messages->answers << MessagePath::Answer::No;
    child<QPushButton>("cmdEliminar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text,
             "La impresora 3 («Star serie 3») la usan los TPV 1 y 3. ¿Desea eliminarla?");
    QCOMPARE(rows("printer", {"prnCod"}), (QStringList{"3", "5"}));
    other->execute("DELETE FROM pconfig WHERE pconfTpv = '1'");
    messages->answers << MessagePath::Answer::Yes;
    child<QPushButton>("cmdEliminar")->click();
    QCOMPARE(messages->asked[1].text,
             "La impresora 3 («Star serie 3») la usa el TPV 3. ¿Desea eliminarla?");
    QCOMPARE(rows("printer", {"prnCod"}), QStringList{"5"});
}

void TestEditModel::load(const QString &panel, const QString &code)
{
    if (panel == "printers") {
        open("PushButton1");
        enter("txtCod", code);
    } else if (panel == "terminals") {
        open("PushButton2");
        enter("txtCodTPV", code);
        QVERIFY(waitForCatalogue(window->session()));
    } else if (panel == "scale") {
        open("PushButton3");
        enter("txtCodBas", code);
    } else {
        open(panel == "reader" ? "PushButton5" : "bt_cajon");
    }
}

void TestEditModel::fillMine(const QString &panel)
{
    if (panel == "printers") {
        field("txtDes")->setText("Mía");
        child<QComboBox>("cmbTipo")->setCurrentIndex(2);
    } else if (panel == "terminals") {
        typeInto("txtCodImp", "3");
        typeInto("txtNomPuerto", "COM2");
        child<QComboBox>("cmbIdioma")->setCurrentIndex(2);
    } else if (panel == "scale") {
        choose(kScaleLists, {"COM 1", "9600", "7", "Par", "2"});
    } else if (panel == "reader") {
        choose(kReaderLists, {"COM 5", "19200", "7", "Par", "2"});
    } else {
        typeInto("txt_cash1", "d:\\mia");
    }
}

void TestEditModel::storedRowMovedSinceTheLoad_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("shownField");
    QTest::addColumn<QString>("shown");
    const QString changed =
        " ha cambiado en la base de datos desde que se cargó. ¿Desea reemplazarla?";
    const QString appeared =
        " ha sido grabada por otro programa después de cargarla. ¿Desea reemplazarla?";
    const QString gone =
        " ha sido eliminada por otro programa después de cargarla. ¿Desea grabarla de nuevo?";
    const QString printer3 = "3,'Star serie 3','0'";
    const QString terminal1 = "'1',3,'LPT2','1'";
    const QString scale8 = "8,1,9600";
    const QStringList cash{"rutafichero"};
    // What the other program does; then what is stored after "No" (and what
    // the panel shows of it) and after "Sí".
    const struct
    {
        const char *panel;
        const char *kind;
        QString code;
        QString before;
        QString change;
        QString record;
        QString table;
        QStringList columns;
        QStringList theirs;
        QStringList mine;
        QString shownField;
        QString shown;
    } cases[] = {
        {"printers",
         "changed",
         "5",
         "",
         "UPDATE printer SET prnDes = 'Suya' WHERE prnCod = 5",
         "La impresora 5" + changed,
         "printer",
         kPrinterColumns,
         {printer3, "5,'Suya','1'"},
         {printer3, "5,'Mía','2'"},
         "txtDes",
         "Suya"},
        {"printers",
         "inserted",
         "9",
         "",
         "INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (9, 'Suya', '1')",
         "La impresora 9" + appeared,
         "printer",
         kPrinterColumns,
         {printer3, "5,'Star serie 5','1'", "9,'Suya','1'"},
         {printer3, "5,'Star serie 5','1'", "9,'Mía','2'"},
         "txtDes",
         "Suya"},
        {"printers",
         "deleted",
         "5",
         "",
         "DELETE FROM printer WHERE prnCod = 5",
         "La impresora 5" + gone,
         "printer",
         kPrinterColumns,
         {printer3},
         {printer3, "5,'Mía','2'"},
         "txtDes",
         ""},
        {"terminals",
         "changed",
         "3",
         "",
         "UPDATE pconfig SET pconfidioma = '3' WHERE pconfTpv = '3'",
         "La configuración del TPV 3" + changed,
         "pconfig",
         kTerminalColumns,
         {"'3',5,'LPT1','3'", terminal1},
         {"'3',3,'COM2','2'", terminal1},
         "txtNomPuerto",
         "LPT1"},
        {"terminals",
         "inserted",
         "2",
         "",
         "INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfidioma) "
         "VALUES ('2', 5, 'SUYO', '0', '3')",
         "La configuración del TPV 2" + appeared,
         "pconfig",
         kTerminalColumns,
         {"'3',5,'LPT1','0'", terminal1, "'2',5,'SUYO','3'"},
         {"'3',5,'LPT1','0'", terminal1, "'2',3,'COM2','2'"},
         "txtNomPuerto",
         "SUYO"},
        // A terminal without a row keeps what the panel shows: what was loaded.
        {"terminals",
         "deleted",
         "3",
         "",
         "DELETE FROM pconfig WHERE pconfTpv = '3'",
         "La configuración del TPV 3" + gone,
         "pconfig",
         kTerminalColumns,
         {terminal1},
         {terminal1, "'3',3,'COM2','2'"},
         "txtNomPuerto",
         "LPT1"},
        {"scale",
         "changed",
         "7",
         "",
         "UPDATE bascula SET BasCom = 4 WHERE BasCod = 7",
         "La báscula 7" + changed,
         "bascula",
         kScaleColumns,
         {"7,4,1200", scale8},
         {"7,1,9600", scale8},
         "cmbCOM",
         "COM 4"},
        {"scale",
         "inserted",
         "9",
         "",
         "INSERT INTO bascula (BasCod, BasCom, BasVel, BasBd, BasPar, BasStop) "
         "VALUES (9, 3, 2400, 8, 'n', 1)",
         "La báscula 9" + appeared,
         "bascula",
         kScaleColumns,
         {"7,2,1200", scale8, "9,3,2400"},
         {"7,2,1200", scale8, "9,1,9600"},
         "cmbCOM",
         "COM 3"},
        {"scale",
         "deleted",
         "7",
         "",
         "DELETE FROM bascula WHERE BasCod = 7",
         "La báscula 7" + gone,
         "bascula",
         kScaleColumns,
         {scale8},
         {scale8, "7,1,9600"},
         "cmbCOM",
         ""},
        {"reader",
         "changed",
         "",
         "",
         "UPDATE proximidad SET Puerto = 4",
         "La configuración del lector de proximidad" + changed,
         "proximidad",
         kReaderColumns,
         {"4,9600,8,'N',1"},
         {"5,19200,7,'P',2"},
         "cbCOM",
         "COM 4"},
        {"reader",
         "inserted",
         "",
         "DELETE FROM proximidad",
         "INSERT INTO proximidad (Puerto, Velocidad, BitsDatos, Paridad, BitsParada) "
         "VALUES (3, 9600, 8, 'N', 1)",
         "La configuración del lector de proximidad" + appeared,
         "proximidad",
         kReaderColumns,
         {"3,9600,8,'N',1"},
         {"5,19200,7,'P',2"},
         "cbCOM",
         "COM 3"},
        {"reader",
         "deleted",
         "",
         "",
         "DELETE FROM proximidad",
         "La configuración del lector de proximidad" + gone,
         "proximidad",
         kReaderColumns,
         {},
         {"5,19200,7,'P',2"},
         "cbCOM",
         ""},
        {"cash link",
         "changed",
         "",
         "",
         "UPDATE Cashconnect SET rutafichero = 'X:\\OTRO'",
         "La ruta del fichero de enlace" + changed,
         "Cashconnect",
         cash,
         {"'X:\\OTRO'"},
         {"'D:\\MIA'"},
         "txt_cash1",
         "X:\\OTRO"},
        {"cash link",
         "inserted",
         "",
         "DELETE FROM Cashconnect",
         "INSERT INTO Cashconnect (rutafichero) VALUES ('X:\\OTRO')",
         "La ruta del fichero de enlace" + appeared,
         "Cashconnect",
         cash,
         {"'X:\\OTRO'"},
         {"'D:\\MIA'"},
         "txt_cash1",
         "X:\\OTRO"},
        {"cash link",
         "deleted",
         "",
         "",
         "DELETE FROM Cashconnect",
         "La ruta del fichero de enlace" + gone,
         "Cashconnect",
         cash,
         {},
         {"'D:\\MIA'"},
         "txt_cash1",
         "C:\\TALPIRON\\TPV\\RUTACASH\\"},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s, %s, no", c.panel, c.kind)
            << c.panel << c.code << c.before << c.change << c.record << int(MessagePath::Answer::No)
            << c.table << c.columns << c.theirs << c.shownField << c.shown;
        QTest::addRow("%s, %s, yes", c.panel, c.kind)
            << c.panel << c.code << c.before << c.change << c.record
            << int(MessagePath::Answer::Yes) << c.table << c.columns << c.mine << c.shownField
            << c.shown;
    }
}

void TestEditModel::storedRowMovedSinceTheLoad()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, panel);
    QFETCH(QString, code);
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    QFETCH(QString, shownField);
    QFETCH(QString, shown);
    if (!before.isEmpty())
        other->execute(before);
    load(panel, code);
    fillMine(panel);
    other->execute(change);
    messages->shown.clear();
    messages->asked.clear();
    messages->answers << MessagePath::Answer(answer);
    child<QPushButton>(panel == "cash link" ? "PushButton6" : "cmdGuardar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, question);
    QCOMPARE(rows(table, columns), stored);
    if (MessagePath::Answer(answer) == MessagePath::Answer::No) {
        // Shown as it is now, and never said to be saved.
        auto *list = qobject_cast<QComboBox *>(child(shownField));
        QCOMPARE(list ? list->currentText() : field(shownField)->text(), shown);
        QVERIFY(!messages->texts().contains("datos grabados"));
    }
}

void TestEditModel::deleteWithEditsAndAnotherCodeTyped_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("extraRows");
    QTest::addColumn<QList<MessagePath::Answer>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    const QList<MessagePath::Answer> letGoThenDelete{MessagePath::Answer::No,
                                                     MessagePath::Answer::Yes};
    QTest::newRow("printer") << "printers"
                             << "3"
                             << "" << letGoThenDelete
                             << QStringList{kUnsaved,
                                            "La impresora 5 («Star serie 5») la usa el TPV 3. "
                                            "¿Desea eliminarla?"}
                             << "printer" << kPrinterColumns << QStringList{"3,'Star serie 3','0'"};
    QTest::newRow("printer, cancel")
        << "printers"
        << "3"
        << "" << QList<MessagePath::Answer>{MessagePath::Answer::Cancel} << QStringList{kUnsaved}
        << "printer" << kPrinterColumns
        << QStringList{"3,'Star serie 3','0'", "5,'Star serie 5','1'"};
    // Every row of the code goes, and the question says so.
    QTest::newRow("terminal with three rows")
        << "terminals"
        << "1"
        << "INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto) VALUES ('3', 5, 'B'), "
           "('3', 5, 'C')"
        << letGoThenDelete
        << QStringList{kUnsaved, "¿Eliminar la configuración del TPV 3 («Comedor»)?\nEstá "
                                 "guardada en 3 filas y se eliminarán las 3."}
        << "pconfig" << kTerminalColumns << QStringList{"'1',3,'LPT2','1'"};
    QTest::newRow("scale") << "scale"
                           << "8"
                           << "" << letGoThenDelete
                           << QStringList{kUnsaved, "¿Eliminar la báscula 7?"} << "bascula"
                           << kScaleColumns << QStringList{"8,1,9600"};
}

void TestEditModel::deleteWithEditsAndAnotherCodeTyped()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, panel);
    QFETCH(QString, typed);
    QFETCH(QString, extraRows);
    QFETCH(QList<MessagePath::Answer>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    if (!extraRows.isEmpty())
        other->execute(extraRows);
    loadAndEdit(panel);
    const QString keyField = panel == "printers"    ? "txtCod"
                             : panel == "terminals" ? "txtCodTPV"
                                                    : "txtCodBas";
    const QString loaded = field(keyField)->text();
    // Another code typed over the loaded one, never looked up.
    typeInto(keyField, typed);
    messages->answers = answers;
    child<QPushButton>("cmdEliminar")->click();
    QStringList texts;
    for (const auto &question : messages->asked)
        texts << question.text;
    QCOMPARE(texts, asked);
    QCOMPARE(rows(table, columns), stored);
    if (answers.constFirst() == MessagePath::Answer::Cancel) {
        // Where the user was: the edits beside the code they belong to.
        QCOMPARE(field(keyField)->text(), loaded);
        QCOMPARE(field("txtDes")->text(), "Star serie 5 EDIT");
    }
}

void TestEditModel::terminalUnregisteredAfterThePanelOpened()
{
    REQUIRE_STAND_IN();
    window.reset();
    other.reset();
    site = std::make_unique<SiteFixture>();
    OwnCatalogue catalogue(site->options());
    site->createSqlSite(catalogue.name());
    window = openWorkingWindow(site->options(), *messages);
    QVERIFY(window);
    other = site->openSystem();
    other->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (3, 'Star', '0')");
    open("PushButton2");
    enter("txtCodTPV", "4");
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(child<QLabel>("lbNomTPV")->text(), "Terraza");
    enter("txtCodImp", "3");
    enter("txtNomPuerto", "LPT1");
    child<QComboBox>("cmbIdioma")->setCurrentIndex(0);
    messages->shown.clear();

    // The suite removes the terminal while the panel shows it.
    catalogue.connection().execute("DELETE FROM icierre WHERE cierreCod = '4'");
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->texts(), QStringList{"El TPV no está registrado"});
    QVERIFY(rows("pconfig", {"pconfTpv"}).isEmpty());
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");

    // Registered again: the same press saves.
    catalogue.connection().execute("INSERT INTO icierre VALUES ('4', 'Terraza', false)");
    messages->shown.clear();
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(rows("pconfig", {"pconfTpv", "pconfPuerto"}), QStringList{"'4','LPT1'"});
    window.reset();
}

void TestEditModel::choicesBeforeTheCodeGoWithIt_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    // The profile goes with terminal 3, whose other columns stay as stored.
    QTest::newRow("terminal profile")
        << "terminals"
        << "pconfig" << QStringList{"pconfTpv", "pconfPuerto", "pconfidioma", "idperfil"}
        << QStringList{"'3','LPT1','0',5", "'1','LPT2','1',NULL"};
    QTest::newRow("scale speed") << "scale"
                                 << "bascula" << kScaleColumns
                                 << QStringList{"7,2,4800", "8,1,9600"};
}

void TestEditModel::choicesBeforeTheCodeGoWithIt()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, panel);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    // On an empty panel, a choice before any code: nothing else there could
    // be saved, so a question would offer a "Sí" that cannot succeed.
    if (panel == "terminals") {
        open("PushButton2");
        auto *profiles = child<QComboBox>("ComboPerfil");
        profiles->setCurrentIndex(profiles->findText("5  Sala"));
        enter("txtCodTPV", "3");
        QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
        QCOMPARE(profiles->currentText(), "5  Sala");
    } else {
        open("PushButton3");
        child<QComboBox>("cmbVel")->setCurrentText("4800");
        enter("txtCodBas", "7");
        QCOMPARE(child<QComboBox>("cmbCOM")->currentText(), "COM 2");
        QCOMPARE(child<QComboBox>("cmbVel")->currentText(), "4800");
    }
    QVERIFY(messages->asked.isEmpty());
    QVERIFY(messages->shown.isEmpty());
    // Still an edit, kept until saved or let go.
    messages->answers << MessagePath::Answer::Cancel;
    open("PushButton1");
    QCOMPARE(messages->asked.size(), 1);
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(rows(table, columns), stored);
}

QTEST_MAIN(TestEditModel)
#include "tst_editmodel.moc"
