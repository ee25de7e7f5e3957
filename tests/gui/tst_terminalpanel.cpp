#include "CatalogueProbe.h"
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WorkingWindow.h"
#include "gui/MainWindow.h"
#include "gui/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

const QString kRange = "Rango válido para el código de TPV: 1..9";
const QString kNotRegistered = "El TPV no está registrado";
const QString kInvalidPrinter = "Código de impresora no válido";
const QString kMissing = "Faltan datos!!!";
const QString kNoPort = "Introducir un nombre de puerto";

const QStringList kProfiles{"0   Ninguno",   "1  Cocina", "2  Barra y cocina",
                            "12 Pastelería", "5  Sala",   "123Banquetes",
                            "1234 Eventos",  "7  ",       "2002ª planta"};

} // namespace

class TestTerminalPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fieldsInPlace_data();
    void fieldsInPlace();
    void labelsInPlace();
    void openingResetsAndListsProfiles();
    void terminalCode_data();
    void terminalCode();
    void storedRowLoads_data();
    void storedRowLoads();
    void unknownProfileIsKeptBySave();
    void profileAndPrinterAreNeverReadFromTheirText();
    void storedPrinterThatIsGone();
    void printerCodeConfirmation_data();
    void printerCodeConfirmation();
    void fieldsReachedOutOfOrderSendFocusBack();
    void portNameAndDrawerLists();
    void enterChainConfiguresATerminal();
    void enterStopsWhereTheChainSaysSo();
    void saveRefusesWhatCannotBeStored_data();
    void saveRefusesWhatCannotBeStored();
    void saveAddsOrUpdatesWithThePathRule_data();
    void saveAddsOrUpdatesWithThePathRule();
    void deleteRemovesTheRowAndMissingIsQuiet();
    void clickInTerminalCodeResets();
    void escapeInKeyFieldsCloses_data();
    void escapeInKeyFieldsCloses();
    void helpWindowChoice_data();
    void helpWindowChoice();
    void lockedSystemDatabase();
    void keyboardAloneFromTopToBottom();
    void tabReachesTheOptionsAndEnterInThePathSaves();

private:
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(window.get(), name);
    }
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }
    QComboBox *list(const QString &name) const { return child<QComboBox>(name); }
    QWidget *focused() const { return window->focusWidget(); }
    void enter(const QString &name, const QString &text);
    void addRow(const QVariantMap &columns);
    QVariantMap storedRow(const QString &terminal) const;
    int rowCount() const;
    // Terminal 3 loaded with no row, printer 1 and port LPT1 confirmed and a
    // language chosen: ready to save.
    void fillNewTerminal();
    void answerHelpWindow(std::function<void(QAbstractItemView *)> answer);

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> systemDb;
    std::unique_ptr<RecordingMessagePath> messages;
    std::unique_ptr<MainWindow> window;
};

void TestTerminalPanel::init()
{
    if (!SiteFixture::standInAvailable())
        return;
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    messages = std::make_unique<RecordingMessagePath>();
    window = openWorkingWindow(site->options(), *messages);
    QVERIFY(window);
    systemDb = site->openSystem();
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(child("frameConfig")->isVisible());
    QVERIFY(messages->shown.isEmpty());
}

void TestTerminalPanel::cleanup()
{
    window.reset();
    messages.reset();
    systemDb.reset();
    site.reset();
}

void TestTerminalPanel::enter(const QString &name, const QString &text)
{
    QLineEdit *edit = field(name);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void TestTerminalPanel::addRow(const QVariantMap &columns)
{
    const QStringList marks(columns.size(), "?");
    systemDb->execute("INSERT INTO pconfig (" + columns.keys().join(',') + ") VALUES (" +
                          marks.join(',') + ")",
                      columns.values());
}

QVariantMap TestTerminalPanel::storedRow(const QString &terminal) const
{
    const Recordset row =
        systemDb->query("SELECT * FROM pconfig WHERE pconfTpv = ? ORDER BY rowid", {terminal});
    QVariantMap values;
    if (row.atEnd())
        return values;
    for (const QString &column : systemDb->columns("pconfig"))
        values[column.toLower()] = row.value(column);
    return values;
}

int TestTerminalPanel::rowCount() const
{
    return systemDb->query("SELECT count(*) AS n FROM pconfig").value("n").toInt();
}

void TestTerminalPanel::fillNewTerminal()
{
    enter("txtCodTPV", "3");
    enter("txtCodImp", "1");
    enter("txtNomPuerto", "LPT1");
    list("cmbIdioma")->setCurrentIndex(0);
    QVERIFY(messages->shown.isEmpty());
}

void TestTerminalPanel::answerHelpWindow(std::function<void(QAbstractItemView *)> answer)
{
    QTimer::singleShot(0, this, [answer] {
        QWidget *help = QApplication::activeModalWidget();
        QVERIFY(help);
        QCOMPARE(help->objectName(), "ayuda_printer");
        answer(control<QAbstractItemView>(help, "gayu"));
    });
}

void TestTerminalPanel::fieldsInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    const auto row = [](const char *name, const char *caption, int left, int top, int width,
                        int height) {
        QTest::newRow(name) << QString(name) << QString(caption) << QRect(left, top, width, height);
    };
    row("txtCodTPV", "", 1680, 270, 405, 315);
    row("lbNomTPV", "", 2175, 300, 3330, 210);
    row("txtCodImp", "", 1680, 615, 405, 315);
    row("lbDesImp", "", 2175, 660, 3540, 210);
    row("txtNomPuerto", "", 1680, 955, 2715, 315);
    row("cmbCajon", "", 1680, 1305, 2715, 315);
    row("cmbCajPuerto", "", 4380, 1305, 1275, 315);
    row("logo", "Imprimir Logo", 1680, 1650, 2025, 255);
    row("siempre2", "Enviar Comanda siempre", 3855, 1650, 2025, 255);
    row("siempre", "Imprimir Ticket siempre", 1680, 1995, 2025, 255);
    row("agrupar", "Agrupar cargos", 3855, 1995, 2025, 255);
    row("suprimir", "Suprimir cargos cuando la mesa esta facturada.", 1680, 2340, 4335, 255);
    row("cmbIdioma", "", 1695, 2865, 2715, 315);
    row("ComboPerfil", "", 1695, 3240, 2715, 315);
    row("Option1", "Telecomanda", 4530, 3285, 1275, 270);
    row("chk_cash", " Enlace con Caschconnect", 165, 3675, 3060, 255);
    row("CheckProxi", "Gestión por Control de proximidad", 3180, 3675, 4095, 255);
    row("txt_cash", "", 135, 4230, 7110, 315);
}

void TestTerminalPanel::fieldsInPlace()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    auto *panel = child<QGroupBox>("frameConfig");
    QWidget *widget = child(name);
    QCOMPARE(widget->parentWidget(), panel);
    QCOMPARE(widget->geometry(),
             Twips::rect(panel, twips.x(), twips.y(), twips.width(), twips.height()));
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
}

void TestTerminalPanel::labelsInPlace()
{
    REQUIRE_STAND_IN();
    auto *panel = child<QGroupBox>("frameConfig");
    QCOMPARE(panel->title(), " Configuración de los Terminales (TPV) ");
    const struct
    {
        const char *text;
        int left, top, width;
    } labels[] = {
        {"Codigo TPV", 150, 315, 1095},
        {"Código impresora", 150, 660, 1455},
        {"Nombre del puerto", 150, 1050, 1440},
        {"Cajon", 150, 1380, 645},
        {"Opciones", 150, 1680, 1500},
        {"Idioma Ticket", 180, 2925, 1500},
        {"Solo Imp. Tickets", 4560, 2940, 1500},
        {"Perfil de envio", 150, 3300, 1380},
        {"Ruta del Fichero de enlace", 165, 3990, 2265},
    };
    for (const auto &expected : labels) {
        QLabel *found = nullptr;
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (label->text() == QString::fromUtf8(expected.text))
                found = label;
        }
        QVERIFY2(found, expected.text);
        QCOMPARE(found->geometry(),
                 Twips::rect(panel, expected.left, expected.top, expected.width, 225));
    }
}

void TestTerminalPanel::openingResetsAndListsProfiles()
{
    REQUIRE_STAND_IN();
    const auto entries = [](QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    QCOMPARE(entries(list("cmbCajon")),
             QStringList({"0 - No hay", "1 - Conectado impresora", "2 - Conectado puerto serie"}));
    QCOMPARE(list("cmbCajPuerto")->count(), 9);
    QCOMPARE(list("cmbCajPuerto")->currentText(), "com1");
    QCOMPARE(entries(list("cmbIdioma")),
             QStringList({"0 - Castellano", "1 - Català", "2 - Euskera", "3 - Galego"}));
    // Filled at start-up with nothing chosen.
    QCOMPARE(list("cmbIdioma")->currentIndex(), -1);
    QCOMPARE(focused(), field("txtCodTPV"));

    // Opened twice, and over a loaded terminal: every profile once, all reset.
    addRow({{"pconfTpv", "3"}, {"pconfidioma", "2"}});
    enter("txtCodTPV", "3");
    QCOMPARE(list("cmbIdioma")->currentIndex(), 2);
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(entries(list("ComboPerfil")), kProfiles);
    QCOMPARE(list("ComboPerfil")->currentIndex(), 0);
    QVERIFY(list("ComboPerfil")->isEnabled());
    for (const char *name : {"txtCodTPV", "txtCodImp", "txtNomPuerto", "txt_cash"})
        QVERIFY(field(name)->text().isEmpty());
    QVERIFY(child<QLabel>("lbNomTPV")->text().isEmpty());
    QVERIFY(!list("cmbCajon")->isEnabled());
    QVERIFY(!list("cmbCajPuerto")->isEnabled());
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QVERIFY(!child("cmdEliminar")->isEnabled());
    QVERIFY(child("Option1")->isEnabled());
    QVERIFY(!child<QRadioButton>("Option1")->isChecked());
    // The language stays as it was chosen.
    QCOMPARE(list("cmbIdioma")->currentIndex(), 2);
    QCOMPARE(focused(), field("txtCodTPV"));
}

void TestTerminalPanel::terminalCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remoteOrders");
    QTest::newRow("0") << "0" << kRange << "" << false;
    QTest::newRow("letter") << "a" << kRange << "" << false;
    QTest::newRow("empty") << "" << kRange << "" << false;
    QTest::newRow("two characters, registered") << "05" << kRange << "" << false;
    QTest::newRow("not registered") << "4" << kNotRegistered << "" << false;
    QTest::newRow("no remote orders") << "1"
                                      << ""
                                      << "Barra" << false;
    QTest::newRow("remote orders") << "3"
                                   << ""
                                   << "Comedor" << true;
    QTest::newRow("Null name and flag") << "6"
                                        << ""
                                        << "" << false;
}

void TestTerminalPanel::terminalCode()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, name);
    QFETCH(bool, remoteOrders);
    // Something left from before, which a refused code must not touch:
    // terminal 2 as stored.
    addRow({{"pconfTpv", "2"}, {"Cashruta", "C:\\KEEP"}});
    enter("txtCodTPV", "2");
    QVERIFY(messages->shown.isEmpty());
    enter("txtCodTPV", typed);
    if (!message.isEmpty()) {
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->shown[0].icon, MessagePath::Icon::None);
        QCOMPARE(messages->shown[0].title, MessagePath::defaultTitle());
        QVERIFY(field("txtCodTPV")->text().isEmpty());
        QCOMPARE(focused(), field("txtCodTPV"));
        // The range message leaves the panel alone; an unregistered code resets it.
        QCOMPARE(field("txt_cash")->text(), message == kRange ? "C:\\KEEP" : "");
        return;
    }
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(child<QLabel>("lbNomTPV")->text(), name);
    auto *option = child<QRadioButton>("Option1");
    QCOMPARE(option->isChecked(), remoteOrders);
    QCOMPARE(option->isEnabled(), remoteOrders);
    QCOMPARE(list("ComboPerfil")->isEnabled(), remoteOrders);
    QCOMPARE(list("ComboPerfil")->currentIndex(), 0);
    QCOMPARE(focused(), field("txtCodImp"));
    // No row: Delete and the other fields stay as terminal 2 left them.
    QVERIFY(child("cmdEliminar")->isEnabled());
    QCOMPARE(field("txt_cash")->text(), "C:\\KEEP");
}

void TestTerminalPanel::storedRowLoads_data()
{
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<int>("drawerKind");
    QTest::addColumn<int>("drawerPort"); // -1: port list disabled on com1
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("profile");
    const QVariantMap base{{"pconfCod", 2}, {"pconfPuerto", "COM1"}};
    const auto with = [&base](const QVariantMap &more) {
        QVariantMap row = base;
        row.insert(more);
        return row;
    };
    QTest::newRow("serial drawer on com3")
        << "3" << with({{"pconfCajon", "2"}, {"pconfCajPuerto", "3"}, {"pconfidioma", "1"}}) << 2
        << 2 << 1 << "0   Ninguno";
    QTest::newRow("drawer on the printer")
        << "3" << with({{"pconfCajon", "1"}, {"pconfCajPuerto", "5"}, {"pconfidioma", "3"}}) << 1
        << -1 << 3 << "0   Ninguno";
    QTest::newRow("profile 5 without remote orders")
        << "1" << with({{"pconfCajon", "0"}, {"idperfil", 5}}) << 0 << -1 << -1 << "5  Sala";
    QTest::newRow("profile of two digits")
        << "3" << with({{"pconfCajon", "0"}, {"idperfil", 12}}) << 0 << -1 << -1 << "12 Pastelería";
    QTest::newRow("profile of three digits")
        << "3" << with({{"pconfCajon", "0"}, {"idperfil", 123}}) << 0 << -1 << -1 << "123Banquetes";
    QTest::newRow("profile of four digits")
        << "3" << with({{"pconfCajon", "0"}, {"idperfil", 1234}}) << 0 << -1 << -1
        << "1234 Eventos";
    QTest::newRow("profile the suite no longer has")
        << "3" << with({{"pconfCajon", "0"}, {"idperfil", 45}}) << 0 << -1 << -1
        << "45 (perfil desconocido)";
    // A code no entry stands for shows on an entry of its own, after the list's.
    QTest::newRow("values outside the lists")
        << "3" << with({{"pconfCajon", "7"}, {"pconfidioma", "9"}}) << 3 << -1 << 4
        << "0   Ninguno";
    QTest::newRow("Null drawer, language and profile")
        << "3" << base << -1 << -1 << -1 << "0   Ninguno";
    QTest::newRow("serial drawer with a port outside the list")
        << "3" << with({{"pconfCajon", "2"}, {"pconfCajPuerto", "0"}}) << 2 << 9 << -1
        << "0   Ninguno";
}

void TestTerminalPanel::storedRowLoads()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, terminal);
    QFETCH(QVariantMap, row);
    QFETCH(int, drawerKind);
    QFETCH(int, drawerPort);
    QFETCH(int, language);
    QFETCH(QString, profile);
    row.insert("pconfTpv", terminal);
    row.insert("pconflogo", -1);
    row.insert("Cashruta", "C:\\CASH\\");
    addRow(row);
    enter("txtCodTPV", terminal);
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(field("txtCodImp")->text(), "2");
    QCOMPARE(child<QLabel>("lbDesImp")->text(), "Star TSP143");
    QCOMPARE(field("txtNomPuerto")->text(), "COM1");
    QCOMPARE(list("cmbCajon")->currentIndex(), drawerKind);
    QVERIFY(list("cmbCajon")->isEnabled());
    QCOMPARE(list("cmbCajPuerto")->isEnabled(), drawerPort != -1);
    QCOMPARE(list("cmbCajPuerto")->currentIndex(), qMax(drawerPort, 0));
    QCOMPARE(list("cmbIdioma")->currentIndex(), language);
    QCOMPARE(list("ComboPerfil")->currentText(), profile);
    // A stored profile is shown even when the terminal takes no remote orders.
    QCOMPARE(list("ComboPerfil")->isEnabled(), terminal == "3" || profile != "0   Ninguno");
    QVERIFY(child<QCheckBox>("logo")->isChecked());
    QVERIFY(!child<QCheckBox>("siempre")->isChecked());
    QCOMPARE(field("txt_cash")->text(), "C:\\CASH\\");
    QCOMPARE(focused(), field("txtCodImp"));
    QVERIFY(child("cmdEliminar")->isEnabled());
    QVERIFY(child("cmdGuardar")->isEnabled());
}

void TestTerminalPanel::unknownProfileIsKeptBySave()
{
    REQUIRE_STAND_IN();
    addRow({{"pconfTpv", "3"},
            {"pconfCod", 1},
            {"pconfPuerto", "LPT1"},
            {"pconfCajon", "0"},
            {"pconfidioma", "0"},
            {"idperfil", 45}});
    enter("txtCodTPV", "3");
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(storedRow("3").value("idperfil").toInt(), 45);
    // The entry belonged to that terminal only.
    QCOMPARE(list("ComboPerfil")->count(), kProfiles.size());
    enter("txtCodTPV", "2");
    QCOMPARE(list("ComboPerfil")->count(), kProfiles.size());
}

void TestTerminalPanel::profileAndPrinterAreNeverReadFromTheirText()
{
    REQUIRE_STAND_IN();
    // Profile 200 "2ª planta" shows as "2002ª planta"; what is stored is 200.
    // A printer beyond 16 bits, imported, is taken whole.
    systemDb->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (70000, 'Zebra', '0')");
    addRow({{"pconfTpv", "3"},
            {"pconfCod", 70000},
            {"pconfPuerto", "LPT1"},
            {"pconfCajon", "0"},
            {"pconfidioma", "0"},
            {"idperfil", 2002}});
    enter("txtCodTPV", "3");
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(field("txtCodImp")->text(), "70000");
    QCOMPARE(child<QLabel>("lbDesImp")->text(), "Zebra");
    // 2002 is no profile of the suite's, whatever an entry's text says.
    QCOMPARE(list("ComboPerfil")->currentText(), "2002 (perfil desconocido)");
    list("ComboPerfil")->setCurrentIndex(list("ComboPerfil")->findText("2002ª planta"));
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(storedRow("3").value("idperfil").toInt(), 200);
    QCOMPARE(storedRow("3").value("pconfcod").toInt(), 70000);
    enter("txtCodTPV", "3");
    QCOMPARE(list("ComboPerfil")->currentText(), "2002ª planta");
    QCOMPARE(list("ComboPerfil")->currentData().toLongLong(), 200);
}

void TestTerminalPanel::storedPrinterThatIsGone()
{
    REQUIRE_STAND_IN();
    addRow({{"pconfTpv", "3"}, {"pconfCod", 9}, {"pconfPuerto", "LPT1"}, {"pconfCajon", "0"}});
    enter("txtCodTPV", "3");
    QCOMPARE(messages->texts(), QStringList{kInvalidPrinter});
    QVERIFY(field("txtCodImp")->text().isEmpty());
    QCOMPARE(focused(), field("txtCodImp"));
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
    QVERIFY(child("cmdEliminar")->isEnabled());
}

void TestTerminalPanel::printerCodeConfirmation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("description");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letter") << "1a"
                            << "";
    QTest::newRow("no such printer") << "9"
                                     << "";
    QTest::newRow("printer") << "2"
                             << "Star TSP143";
}

void TestTerminalPanel::printerCodeConfirmation()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, typed);
    QFETCH(QString, description);
    enter("txtCodTPV", "3");
    child<QLabel>("lbDesImp")->setText("old");
    enter("txtCodImp", typed);
    QCOMPARE(child<QLabel>("lbDesImp")->text(), description);
    if (description.isEmpty()) {
        QCOMPARE(messages->texts(), QStringList{kInvalidPrinter});
        QVERIFY(field("txtCodImp")->text().isEmpty());
        QCOMPARE(focused(), field("txtCodImp"));
    } else {
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(focused(), field("txtNomPuerto"));
    }
    // Emptying the code empties the description.
    field("txtCodImp")->setText("2");
    child<QLabel>("lbDesImp")->setText("Star TSP143");
    field("txtCodImp")->clear();
    QVERIFY(child<QLabel>("lbDesImp")->text().isEmpty());
}

void TestTerminalPanel::fieldsReachedOutOfOrderSendFocusBack()
{
    REQUIRE_STAND_IN();
    QTest::mouseClick(field("txtNomPuerto"), Qt::LeftButton);
    QCOMPARE(focused(), field("txtCodTPV"));
    enter("txtCodTPV", "3");
    QTest::mouseClick(field("txtNomPuerto"), Qt::LeftButton);
    QCOMPARE(focused(), field("txtCodImp"));
    field("txtCodTPV")->clear();
    field("txtNomPuerto")->setFocus();
    QCOMPARE(focused(), field("txtCodTPV"));
}

void TestTerminalPanel::portNameAndDrawerLists()
{
    REQUIRE_STAND_IN();
    enter("txtCodTPV", "3");
    enter("txtCodImp", "1");
    auto *port = field("txtNomPuerto");
    QTest::keyClick(port, Qt::Key_L);
    QVERIFY(child("cmdGuardar")->isEnabled());
    QVERIFY(list("cmbCajon")->isEnabled());
    QVERIFY(!list("cmbCajPuerto")->isEnabled());

    // Picking the serial drawer by keyboard enables its port; the printer
    // drawer disables it again and keeps its selection.
    auto *kind = list("cmbCajon");
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(kind, Qt::Key_Down);
    QCOMPARE(kind->currentIndex(), 2);
    QVERIFY(list("cmbCajPuerto")->isEnabled());
    list("cmbCajPuerto")->setCurrentIndex(4);
    QTest::keyClick(kind, Qt::Key_Up);
    QVERIFY(!list("cmbCajPuerto")->isEnabled());
    QCOMPARE(list("cmbCajPuerto")->currentIndex(), 4);
    QTest::keyClick(kind, Qt::Key_Down);

    port->setFocus();
    QTest::keyClick(port, Qt::Key_Backspace);
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QVERIFY(!kind->isEnabled());
    QVERIFY(!list("cmbCajPuerto")->isEnabled());
    QTest::keyClick(port, Qt::Key_C);
    QVERIFY(child("cmdGuardar")->isEnabled());
    QVERIFY(kind->isEnabled());
    QVERIFY(list("cmbCajPuerto")->isEnabled());
    QVERIFY(messages->shown.isEmpty());
}

void TestTerminalPanel::enterChainConfiguresATerminal()
{
    REQUIRE_STAND_IN();
    // The language is outside the Enter chain: chosen first.
    auto *language = list("cmbIdioma");
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);
    QTest::keyClick(language, Qt::Key_Down);
    enter("txtCodTPV", "3");
    QCOMPARE(focused(), field("txtCodImp"));
    QTest::keyClicks(focused(), "1");
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(focused(), field("txtNomPuerto"));
    QTest::keyClicks(focused(), "LPT1");
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), list("cmbCajon"));
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(focused(), list("cmbCajPuerto"));
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);

    // Saved; the drawer's port is the reader's too, and that is said.
    QCOMPARE(messages->texts(),
             QStringList{"El COM 2 lo usan a la vez el cajón del TPV 3 y el lector de "
                         "proximidad.\nSe ha guardado; cambie el puerto de uno de ellos si no es "
                         "lo que quería."});
    QCOMPARE(messages->shown[0].title, "Atención");
    const QVariantMap row = storedRow("3");
    QCOMPARE(row.value("pconfcod").toInt(), 1);
    QCOMPARE(row.value("pconfpuerto").toString(), "LPT1");
    QCOMPARE(row.value("pconfcajon").toString(), "2");
    QCOMPARE(row.value("pconfcajpuerto").toString(), "2");
    QCOMPARE(row.value("pconfidioma").toString(), "1");
    QCOMPARE(row.value("idperfil").toInt(), 0);
    QCOMPARE(row.value("cashruta").toString(), "\\");
    // Reset and ready for the next terminal, which reloads what was saved.
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    QCOMPARE(focused(), field("txtCodTPV"));
    enter("txtCodTPV", "3");
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
    QCOMPARE(list("cmbCajPuerto")->currentText(), "com2");
}

void TestTerminalPanel::enterStopsWhereTheChainSaysSo()
{
    REQUIRE_STAND_IN();
    enter("txtCodTPV", "3");
    enter("txtCodImp", "1");
    QTest::keyClick(field("txtNomPuerto"), Qt::Key_Return);
    QCOMPARE(messages->texts(), QStringList{kNoPort});
    QCOMPARE(focused(), field("txtNomPuerto"));
    QTest::keyClicks(field("txtNomPuerto"), "LPT1");
    QTest::keyClick(field("txtNomPuerto"), Qt::Key_Return);
    // "0 - No hay" and no language yet: Enter goes to the language, not
    // past it; Save itself still asks for it.
    QTest::keyClick(list("cmbCajon"), Qt::Key_Return);
    QCOMPARE(focused(), list("cmbIdioma"));
    QCOMPARE(rowCount(), 0);
    QCOMPARE(messages->shown.size(), 1);
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->texts().last().startsWith(kMissing + "\nFalta "));
    QCOMPARE(focused(), list("cmbIdioma"));
    // Tab in the language list goes on in the panel; only Enter jumps to Save.
    QTest::keyClick(list("cmbIdioma"), Qt::Key_Tab);
    QCOMPARE(focused(), list("ComboPerfil"));
    list("cmbIdioma")->setFocus();
    QTest::keyClick(list("cmbIdioma"), Qt::Key_Down);
    QTest::keyClick(list("cmbIdioma"), Qt::Key_Return);
    QCOMPARE(focused(), window->findChild<QWidget *>("cmdGuardar"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(rowCount(), 1);
}

void TestTerminalPanel::saveRefusesWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("printer code empty") << "txtCodImp"
                                        << "" << kMissing + "\nFalta el código de impresora."
                                        << "txtCodImp";
    QTest::newRow("no language") << "cmbIdioma"
                                 << "-1" << kMissing + "\nFalta el idioma del ticket."
                                 << "cmbIdioma";
    QTest::newRow("no drawer kind") << "cmbCajon"
                                    << "-1" << kMissing + "\nFalta el cajón."
                                    << "cmbCajon";
    QTest::newRow("serial drawer without port") << "cmbCajPuerto"
                                                << "-1" << kMissing + "\nFalta el puerto del cajón."
                                                << "cmbCajPuerto";
    QTest::newRow("printer typed without Enter, not in the table")
        << "txtCodImp"
        << "99" << kInvalidPrinter << "txtCodImp";
    QTest::newRow("printer code beyond 16 bits") << "txtCodImp"
                                                 << "40000" << kInvalidPrinter << "txtCodImp";
    QTest::newRow("printer code not a number") << "txtCodImp"
                                               << "1." << kInvalidPrinter << "txtCodImp";
    QTest::newRow("terminal code changed without Enter") << "txtCodTPV"
                                                         << "x" << kRange << "txtCodTPV";
    QTest::newRow("cash-link folder too long")
        << "txt_cash" << QString(100, 'a')
        << "La ruta del fichero de enlace no puede tener más de 100 caracteres."
        << "txt_cash";
}

void TestTerminalPanel::saveRefusesWhatCannotBeStored()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    fillNewTerminal();
    field("txt_cash")->setText("c:\\cash");
    if (auto *box = window->findChild<QComboBox *>(name)) {
        if (name == "cmbCajPuerto") {
            list("cmbCajon")->setCurrentIndex(2);
            box->setEnabled(true);
        }
        box->setCurrentIndex(value.toInt());
    } else {
        // Set as a paste would, past the field's own limit.
        field(name)->setMaxLength(32767);
        field(name)->setText(value);
    }
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(focused(), child(focus));
    QCOMPARE(rowCount(), 0);
    // Nothing the user typed is lost.
    QCOMPARE(field("txtCodTPV")->text(), name == "txtCodTPV" ? value : "3");
    QCOMPARE(field("txt_cash")->text(), name == "txt_cash" ? value : "c:\\cash");
}

void TestTerminalPanel::saveAddsOrUpdatesWithThePathRule_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Whether the folder is missing from this machine: saved, and said.
    QTest::addColumn<bool>("missing");
    QTest::newRow("new, folder") << false << "c:\\cash"
                                 << "C:\\CASH\\" << false;
    QTest::newRow("new, empty folder") << false << ""
                                       << "\\" << false;
    QTest::newRow("existing, folder with backslash") << true << "d:\\Enlace\\"
                                                     << "D:\\ENLACE\\" << true;
    QTest::newRow("existing, longest folder")
        << true << QString(99, 'x') << QString(99, 'X') + '\\' << true;
}

void TestTerminalPanel::saveAddsOrUpdatesWithThePathRule()
{
    REQUIRE_STAND_IN();
    QFETCH(bool, existing);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, missing);
    QDir(site->root()).mkdir("CASH");
    if (existing)
        addRow({{"pconfTpv", "3"},
                {"pconfCod", 2},
                {"pconfPuerto", "COM1"},
                {"pconfCajon", "2"},
                {"pconfCajPuerto", "7"},
                {"pconfidioma", "0"},
                {"Enviosp", -1}});
    fillNewTerminal();
    list("cmbCajon")->setCurrentIndex(1);
    for (const char *option :
         {"logo", "siempre", "siempre2", "suprimir", "agrupar", "CheckProxi", "chk_cash"})
        child<QCheckBox>(option)->setChecked(true);
    list("ComboPerfil")->setCurrentIndex(list("ComboPerfil")->findText("1234 Eventos"));
    field("txt_cash")->setText(typed);
    child<QPushButton>("cmdGuardar")->click();
    if (missing) {
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown[0].title, "Atención");
        QCOMPARE(messages->shown[0].text, "La carpeta del enlace Cash " + stored +
                                              " no existe en este equipo.\nSe ha guardado; créela "
                                              "o corrija la ruta.");
    } else {
        QVERIFY(messages->shown.isEmpty());
    }
    QCOMPARE(rowCount(), 1);
    const QVariantMap row = storedRow("3");
    QCOMPARE(row.value("pconfcod").toInt(), 1);
    QCOMPARE(row.value("pconfpuerto").toString(), "LPT1");
    QCOMPARE(row.value("pconfcajon").toString(), "1");
    // Without a serial drawer the stored port stays as it was.
    QCOMPARE(row.value("pconfcajpuerto").isNull(), !existing);
    QCOMPARE(row.value("pconfcajpuerto").toString(), existing ? "7" : "");
    for (const char *column : {"pconflogo", "pconfsiempre", "enviarsp", "suprcargos",
                               "agruparcargos", "proximidad", "cashconnect"})
        QCOMPARE(row.value(column).toInt(), -1);
    QCOMPARE(row.value("idperfil").toInt(), 1234);
    QCOMPARE(row.value("cashruta").toString(), stored);
    QCOMPARE(row.value("enviosp").toInt(), existing ? -1 : 0);
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    QVERIFY(!child("cmdGuardar")->isEnabled());
}

void TestTerminalPanel::deleteRemovesTheRowAndMissingIsQuiet()
{
    REQUIRE_STAND_IN();
    addRow({{"pconfTpv", "3"}, {"pconfCod", 1}, {"pconfPuerto", "LPT1"}});
    addRow({{"pconfTpv", "3"}, {"pconfCod", 2}});
    addRow({{"pconfTpv", "1"}, {"pconfCod", 1}});
    enter("txtCodTPV", "3");
    child<QPushButton>("cmdEliminar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(rowCount(), 1);
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    QVERIFY(!child("cmdEliminar")->isEnabled());
    QCOMPARE(focused(), field("txtCodTPV"));

    // A row that went away in the meantime: no message, the panel resets.
    enter("txtCodTPV", "1");
    systemDb->execute("DELETE FROM pconfig");
    child<QPushButton>("cmdEliminar")->click();
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(field("txtCodImp")->text().isEmpty());
}

void TestTerminalPanel::clickInTerminalCodeResets()
{
    REQUIRE_STAND_IN();
    fillNewTerminal();
    QTest::mouseClick(field("txtCodTPV"), Qt::LeftButton);
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    QVERIFY(field("txtCodImp")->text().isEmpty());
    QVERIFY(child<QLabel>("lbNomTPV")->text().isEmpty());
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QCOMPARE(focused(), field("txtCodTPV"));
}

void TestTerminalPanel::escapeInKeyFieldsCloses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("closes");
    QTest::newRow("terminal code") << "txtCodTPV" << true;
    QTest::newRow("printer code") << "txtCodImp" << true;
    QTest::newRow("port name") << "txtNomPuerto" << false;
}

void TestTerminalPanel::escapeInKeyFieldsCloses()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, name);
    QFETCH(bool, closes);
    fillNewTerminal();
    field(name)->setFocus();
    QTest::keyClick(field(name), Qt::Key_Escape);
    QCOMPARE(window->isVisible(), !closes);
    QCOMPARE(rowCount(), 0);
}

void TestTerminalPanel::helpWindowChoice_data()
{
    QTest::addColumn<int>("row"); // -1: left with Escape
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("first printer") << 0 << "1"
                                   << "Epson TM-T20III";
    QTest::newRow("code longer than the field") << 2 << "1234"
                                                << "Kitchen 1234";
    QTest::newRow("no choice") << -1 << ""
                               << "";
}

void TestTerminalPanel::helpWindowChoice()
{
    REQUIRE_STAND_IN();
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, description);
    systemDb->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (1234, 'Kitchen "
                      "1234', '1')");
    enter("txtCodTPV", "3");
    QTest::keyClicks(field("txtCodImp"), "9");
    answerHelpWindow([row](QAbstractItemView *grid) {
        if (row < 0) {
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        grid->setCurrentIndex(grid->model()->index(row, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::keyClick(field("txtCodImp"), Qt::Key_F1);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(field("txtCodImp")->text(), code);
    QCOMPARE(child<QLabel>("lbDesImp")->text(), description);
    QCOMPARE(focused(), code.isEmpty() ? field("txtCodImp") : field("txtNomPuerto"));
    if (code.isEmpty())
        return;
    // A chosen code is saved whole.
    enter("txtNomPuerto", "LPT1");
    list("cmbIdioma")->setCurrentIndex(0);
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(storedRow("3").value("pconfcod").toString(), code);
}

void TestTerminalPanel::lockedSystemDatabase()
{
    REQUIRE_STAND_IN();
    QDir(site->root()).mkdir("CASH");
    fillNewTerminal();
    field("txt_cash")->setText("c:\\cash");
    systemDb->execute("BEGIN EXCLUSIVE");
    const QString notSaved =
        "No se ha guardado la configuración del TPV; no se ha modificado nada.";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(notSaved + ".*locked"));
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY(messages->last().startsWith(notSaved + "\nCompruebe que la base de datos del sistema"));
    QCOMPARE(field("txtCodTPV")->text(), "3");
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
    QCOMPARE(field("txt_cash")->text(), "c:\\cash");

    // Another code with the edits on screen: Cancel keeps them, under the
    // code they belong to.
    messages->answers << MessagePath::Answer::Cancel;
    enter("txtCodTPV", "1");
    QCOMPARE(field("txtCodTPV")->text(), "3");
    QCOMPARE(field("txt_cash")->text(), "c:\\cash");

    // Once the lock is gone the same save goes through.
    systemDb->execute("ROLLBACK");
    messages->shown.clear();
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(storedRow("3").value("cashruta").toString(), "C:\\CASH\\");

    // Loading meets the same lock: the panel keeps what it shows.
    systemDb->execute("BEGIN EXCLUSIVE");
    const QString notRead = "No se ha podido leer la configuración del TPV.";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(notRead + ".*locked"));
    enter("txtCodTPV", "1");
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY(messages->last().startsWith(notRead + "\nCompruebe"));
    QCOMPARE(field("txtCodTPV")->text(), "1");
    systemDb->execute("ROLLBACK");
}

void TestTerminalPanel::keyboardAloneFromTopToBottom()
{
    REQUIRE_STAND_IN();
    const auto type = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), key, modifiers);
    };
    const auto typeText = [this](const QString &text) { QTest::keyClicks(focused(), text); };
    QCOMPARE(focused(), field("txtCodTPV"));
    typeText("1");
    type(Qt::Key_Return);
    typeText("1");
    type(Qt::Key_Return);
    typeText("LPT1");
    type(Qt::Key_Return);
    QCOMPARE(focused(), list("cmbCajon"));
    type(Qt::Key_Return);
    // A new terminal has no language yet: the chain stops there, not on Save.
    QCOMPARE(focused(), list("cmbIdioma"));
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    QCOMPARE(focused(), child("cmdGuardar"));
    type(Qt::Key_Return);
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedRow("1").value("pconfpuerto").toString(), QStringLiteral("LPT1"));

    // Reload, change the port, save again.
    QCOMPARE(focused(), field("txtCodTPV"));
    typeText("1");
    type(Qt::Key_Return);
    QCOMPARE(field("txtNomPuerto")->text(), QStringLiteral("LPT1"));
    QCOMPARE(list("cmbIdioma")->currentIndex(), 0);
    type(Qt::Key_Return);
    field("txtNomPuerto")->selectAll();
    typeText("COM2");
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedRow("1").value("pconfpuerto").toString(), QStringLiteral("COM2"));

    // Reload and delete: Shift+Tab from the code runs back through "Salir"
    // and the navigation column to "Eliminar", which asks first.
    typeText("1");
    type(Qt::Key_Return);
    field("txtCodTPV")->setFocus();
    QStringList passed;
    while (focused() != child("cmdEliminar") && passed.size() < 12) {
        type(Qt::Key_Backtab, Qt::ShiftModifier);
        passed << focused()->objectName();
    }
    QCOMPARE(passed, QStringList({"PushButton4", "bt_cajon", "PushButton5", "PushButton3",
                                  "PushButton1", "PushButton2", "cmdEliminar"}));
    messages->answers << MessagePath::Answer::No;
    type(Qt::Key_Return);
    QCOMPARE(rowCount(), 1);
    type(Qt::Key_Return);
    QCOMPARE(rowCount(), 0);
    QVERIFY(window->isVisible());
    QCOMPARE(messages->asked.size(), 2);
    QCOMPARE(messages->asked[0].text, "¿Eliminar la configuración del TPV 1 («Barra»)?");
    QVERIFY(messages->shown.isEmpty());
}

void TestTerminalPanel::tabReachesTheOptionsAndEnterInThePathSaves()
{
    REQUIRE_STAND_IN();
    fillNewTerminal();
    list("cmbCajon")->setFocus();
    QTest::keyClick(list("cmbCajon"), Qt::Key_Tab);
    QCOMPARE(focused(), child("logo"));
    QTest::keyClick(focused(), Qt::Key_Space);
    QVERIFY(child<QCheckBox>("logo")->isChecked());
    field("txt_cash")->setFocus();
    QTest::keyClick(field("txt_cash"), Qt::Key_Return);
    QCOMPARE(focused(), child("cmdGuardar"));
}

QTEST_MAIN(TestTerminalPanel)
#include "tst_terminalpanel.moc"
