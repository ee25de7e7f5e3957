/*
 * Checks the terminal configuration panel: where its fields and labels sit in twips, what its
 * lists hold, how a typed terminal or printer code is checked and loaded from pconfig, and what
 * Save writes back. init opens the window and the panel, waits for the catalogue, and expects no
 * message yet. Each test seeds pconfig through addRow on systemDb and types into fields through
 * enter, which ends with Return as a user would. It then compares widgets, the messages recorded
 * on the message path, and rows read back with storedRow. A help window is modal, so
 * answerHelpWindow has to be armed before the key or click that opens it.
 */
#include "TerminalPanelTest.h"

void TestTerminalPanel::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestTerminalPanel::init()
{
    QVERIFY(openWindow());
    systemDb = site->openSystem();
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(child("frameConfig")->isVisible());
    QVERIFY(messages->shown.isEmpty());
}

void TestTerminalPanel::cleanup()
{
    systemDb.reset();
    closeWindow();
}

// Clears the field and types the text key by key before Return, so the panel's own Enter handling
// validates it; empty text sends Return alone, which the terminal code's empty case relies on.
void TestTerminalPanel::enter(const QString &name, const QString &text)
{
    QLineEdit *edit = field(name);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// One ? per column; QVariantMap's keys() and values() come in the same key order, so names and
// values line up. Columns not given are left out of the INSERT, which the null-value cases rely
// on.
void TestTerminalPanel::addRow(const QVariantMap &columns)
{
    const QStringList marks(columns.size(), "?");
    systemDb->execute("INSERT INTO pconfig (" + columns.keys().join(',') + ") VALUES (" +
                          marks.join(',') + ")",
                      columns.values());
}

// First row for the terminal by rowid, keyed by lower-cased column names so lookups such as
// "idperfil" do not depend on the schema's case; an empty map when the terminal has no row.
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

// Types terminal 3, printer 1 and port LPT1, then picks the first language, expecting no message
// along the way.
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
    // A zero-delay single shot runs once events are processed, which is inside the modal loop of
    // the help window opened by the caller's next action. A failed check inside returns from the
    // lambda only.
    QTimer::singleShot(0, this, [answer] {
        QWidget *help = QApplication::activeModalWidget();
        QVERIFY(help);
        QCOMPARE(help->objectName(), "ayuda_printer");
        answer(control<QAbstractItemView>(help, "gayu"));
    });
}

// Rectangles are in twips relative to the panel and are turned into pixels by Twips::rect; a
// caption is compared only for buttons, so other widgets carry an empty one.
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
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    auto *panel = child<QGroupBox>("frameConfig");
    QWidget *widget = child(name);
    // The widget must sit directly on the panel, since the twips are taken from the panel's
    // origin.
    QCOMPARE(widget->parentWidget(), panel);
    QCOMPARE(widget->geometry(),
             Twips::rect(panel, twips.x(), twips.y(), twips.width(), twips.height()));
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
}

// Labels are found by their exact text rather than by name; every one is expected 225 twips high.
void TestTerminalPanel::labelsInPlace()
{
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
        // When two labels share a text, the later one found is the one checked.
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
    const auto entries = [](QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    QCOMPARE(entries(list("cmbCajon")),
             QStringList({"0 - No hay", "1 - Conectado impresora", "2 - Conectado puerto serie"}));
    // Nine drawer ports, with com1 current from the start.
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
    // Zero, a letter, an empty code and the two-character 05 all get the range message; 4 is in
    // range but not registered; 1, 3 and 6 load, with the terminal's name and whether it takes
    // remote orders. 6 has a null name and flag, so both come out empty and false.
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
        // A refused code is cleared and the focus stays on the code for retyping.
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
    // Option1 is both checked and enabled only for a terminal that takes remote orders, and the
    // profile list follows it, always on the first entry.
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
    // Every case stores printer 2 on COM1. A drawerPort of -1 means the port list is disabled,
    // where index 0, com1, is still expected.
    const QVariantMap base{{"pconfCod", 2}, {"pconfPuerto", "COM1"}};
    const auto with = [&base](const QVariantMap &more) {
        QVariantMap row = base;
        row.insert(more);
        return row;
    };
    // Profile texts are written out exactly, including the spacing each width of id gets; an id
    // the suite lacks shows as the id followed by "(perfil desconocido)".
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
    QFETCH(QString, terminal);
    QFETCH(QVariantMap, row);
    QFETCH(int, drawerKind);
    QFETCH(int, drawerPort);
    QFETCH(int, language);
    QFETCH(QString, profile);
    // Fixed columns for every case: the logo flag -1, which must show checked, and a cash path
    // that must reach txt_cash.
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
    // qMax turns the -1 marker into index 0, the port the disabled list still shows.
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
    addRow({{"pconfTpv", "3"},
            {"pconfCod", 1},
            {"pconfPuerto", "LPT1"},
            {"pconfCajon", "0"},
            {"pconfidioma", "0"},
            {"idperfil", 45}});
    enter("txtCodTPV", "3");
    // Saved with nothing edited: the stored id 45, which no entry of the suite's stands for, must
    // survive.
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
    // Chosen by text; what Save stores comes from the entry's data, 200, not from the digits at
    // the start of its text.
    list("ComboPerfil")->setCurrentIndex(list("ComboPerfil")->findText("2002ª planta"));
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(storedRow("3").value("idperfil").toInt(), 200);
    QCOMPARE(storedRow("3").value("pconfcod").toInt(), 70000);
    // Reloaded, the stored 200 selects that same entry rather than an unknown-profile entry.
    enter("txtCodTPV", "3");
    QCOMPARE(list("ComboPerfil")->currentText(), "2002ª planta");
    QCOMPARE(list("ComboPerfil")->currentData().toLongLong(), 200);
}

void TestTerminalPanel::storedPrinterThatIsGone()
{
    // Printer 9 is not in the printer table, so loading the terminal reports the printer as
    // invalid instead of showing a description.
    addRow({{"pconfTpv", "3"}, {"pconfCod", 9}, {"pconfPuerto", "LPT1"}, {"pconfCajon", "0"}});
    enter("txtCodTPV", "3");
    QCOMPARE(messages->texts(), QStringList{kInvalidPrinter});
    // Only the printer code is cleared and focused; the port and the Delete button show the row
    // was still loaded.
    QVERIFY(field("txtCodImp")->text().isEmpty());
    QCOMPARE(focused(), field("txtCodImp"));
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
    QVERIFY(child("cmdEliminar")->isEnabled());
}

void TestTerminalPanel::printerCodeConfirmation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("description");
    // An empty description means the code is refused: empty, with a letter, or naming no printer.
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
    QFETCH(QString, typed);
    QFETCH(QString, description);
    enter("txtCodTPV", "3");
    // Seeded with "old" so each case proves the label is rewritten, emptied for a refused code.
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
    // A click on the port before any terminal code sends the focus back to the terminal code.
    QTest::mouseClick(field("txtNomPuerto"), Qt::LeftButton);
    QCOMPARE(focused(), field("txtCodTPV"));
    enter("txtCodTPV", "3");
    QTest::mouseClick(field("txtNomPuerto"), Qt::LeftButton);
    // With a terminal loaded but no printer, the same click lands on the printer code instead.
    QCOMPARE(focused(), field("txtCodImp"));
    field("txtCodTPV")->clear();
    // Emptying the terminal code sends even a programmatic setFocus back to it.
    field("txtNomPuerto")->setFocus();
    QCOMPARE(focused(), field("txtCodTPV"));
}

void TestTerminalPanel::portNameAndDrawerLists()
{
    enter("txtCodTPV", "3");
    enter("txtCodImp", "1");
    auto *port = field("txtNomPuerto");
    // A single character in the port name is enough to enable Save and the drawer kind; the drawer
    // port stays off until the kind is serial.
    QTest::keyClick(port, Qt::Key_L);
    QVERIFY(child("cmdGuardar")->isEnabled());
    QVERIFY(list("cmbCajon")->isEnabled());
    QVERIFY(!list("cmbCajPuerto")->isEnabled());

    // Picking the serial drawer by keyboard enables its port; the printer
    // drawer disables it again and keeps its selection.
    auto *kind = list("cmbCajon");
    kind->setFocus();
    // Two Downs reach index 2, the serial-port drawer; Up to index 1, the printer drawer, disables
    // the port list but keeps its index 4; the last Down returns to 2.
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
    // An empty port name disables Save and both drawer lists; typing again enables all three, the
    // port list included, because the kind is still serial.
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

QTEST_MAIN(TestTerminalPanel)
