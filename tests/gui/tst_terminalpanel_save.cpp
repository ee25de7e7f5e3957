/*
 * Drives the terminal panel through its Enter and Tab chain, Save, Delete, the printer help window
 * and a locked system database. Each test checks what the panel stores, which messages it shows
 * and where focus lands. Most tests start from fillNewTerminal, which leaves a complete new
 * terminal with code "3". They read the outcome through the recorded messages, the focused widget,
 * rowCount and storedRow. The panel clears itself after each successful save or delete, so a later
 * step in the same test reloads what was stored.
 */
#include "TerminalPanelTest.h"

void TestTerminalPanel::enterChainConfiguresATerminal()
{
    // The language is outside the Enter chain: chosen first.
    auto *language = list("cmbIdioma");
    // The language is set before the chain starts. With no current item, the first Down selects
    // index 0 and the second selects index 1, which is later stored as pconfidioma "1".
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);
    QTest::keyClick(language, Qt::Key_Down);
    enter("txtCodTPV", "3");
    // Enter in the terminal code moves focus to the printer code. The chain has no other way to
    // get there.
    QCOMPARE(focused(), field("txtCodImp"));
    QTest::keyClicks(focused(), "1");
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(focused(), field("txtNomPuerto"));
    QTest::keyClicks(focused(), "LPT1");
    // Tab after the port name reaches the same place that Enter would: the drawer list.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), list("cmbCajon"));
    // Two Downs pick drawer index 2, which is stored as pconfcajon "2". In this panel index 2
    // enables the drawer-port list, which is why Enter moves there next.
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(focused(), list("cmbCajPuerto"));
    // One Down picks the port stored as "2" and shown as "com2". Because the language is already
    // chosen, Enter here saves the terminal instead of moving on.
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);

    // Saved; the drawer's port is the reader's too, and that is said.
    QCOMPARE(messages->texts(),
             QStringList{"El COM 2 lo usan a la vez el cajón del TPV 3 y el lector de "
                         "proximidad.\nSe ha guardado; cambie el puerto de uno de ellos si no es "
                         "lo que quería."});
    // The clash is only a warning with this title. The row is still written, as the checks below
    // show.
    QCOMPARE(messages->shown[0].title, "Atención");
    const QVariantMap row = storedRow("3");
    QCOMPARE(row.value("pconfcod").toInt(), 1);
    QCOMPARE(row.value("pconfpuerto").toString(), "LPT1");
    QCOMPARE(row.value("pconfcajon").toString(), "2");
    QCOMPARE(row.value("pconfcajpuerto").toString(), "2");
    QCOMPARE(row.value("pconfidioma").toString(), "1");
    // No profile was chosen, so idperfil is stored as 0.
    QCOMPARE(row.value("idperfil").toInt(), 0);
    // An empty cash folder is stored as a single backslash, by the same rule as the "new, empty
    // folder" row of the path test.
    QCOMPARE(row.value("cashruta").toString(), "\\");
    // Reset and ready for the next terminal, which reloads what was saved.
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    QCOMPARE(focused(), field("txtCodTPV"));
    // Loading the same code again reads the stored row back into the port field and the
    // drawer-port list.
    enter("txtCodTPV", "3");
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");
    QCOMPARE(list("cmbCajPuerto")->currentText(), "com2");
}

void TestTerminalPanel::enterStopsWhereTheChainSaysSo()
{
    enter("txtCodTPV", "3");
    enter("txtCodImp", "1");
    // Enter in an empty port name is refused with kNoPort, and focus stays in that field.
    QTest::keyClick(field("txtNomPuerto"), Qt::Key_Return);
    QCOMPARE(messages->texts(), QStringList{kNoPort});
    QCOMPARE(focused(), field("txtNomPuerto"));
    QTest::keyClicks(field("txtNomPuerto"), "LPT1");
    QTest::keyClick(field("txtNomPuerto"), Qt::Key_Return);
    // "0 - No hay" and no language yet: Enter goes to the language, not
    // past it; Save itself still asks for it.
    QTest::keyClick(list("cmbCajon"), Qt::Key_Return);
    QCOMPARE(focused(), list("cmbIdioma"));
    // Stopping on the language list neither saves nor adds a second message.
    QCOMPARE(rowCount(), 0);
    QCOMPARE(messages->shown.size(), 1);
    child<QPushButton>("cmdGuardar")->click();
    // Save names the missing field on a line after kMissing and then puts focus on that field.
    QVERIFY(messages->texts().last().startsWith(kMissing + "\nFalta "));
    QCOMPARE(focused(), list("cmbIdioma"));
    // Tab in the language list goes on in the panel; only Enter jumps to Save.
    QTest::keyClick(list("cmbIdioma"), Qt::Key_Tab);
    // Tab follows the ordinary focus order to the profile list, so only Enter is special in the
    // language list.
    QCOMPARE(focused(), list("ComboPerfil"));
    list("cmbIdioma")->setFocus();
    QTest::keyClick(list("cmbIdioma"), Qt::Key_Down);
    QTest::keyClick(list("cmbIdioma"), Qt::Key_Return);
    // Once a language is chosen, Enter in the language list moves focus to the Save button.
    QCOMPARE(focused(), window->findChild<QWidget *>("cmdGuardar"));
    // Enter on the focused Save button stores the row.
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(rowCount(), 1);
}

// Each row gives the widget to spoil, the value to put there, the single message Save must show
// and the widget that must get focus. For combo boxes the value is an index, and -1 means no item
// is selected.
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
    // The code is checked again at Save, so a code typed without Enter and absent from the printer
    // table is still refused.
    QTest::newRow("printer typed without Enter, not in the table")
        << "txtCodImp"
        << "99" << kInvalidPrinter << "txtCodImp";
    QTest::newRow("printer code beyond 16 bits") << "txtCodImp"
                                                 << "40000" << kInvalidPrinter << "txtCodImp";
    QTest::newRow("printer code not a number") << "txtCodImp"
                                               << "1." << kInvalidPrinter << "txtCodImp";
    // The terminal code is edited after loading and never confirmed with Enter, so Save refuses it
    // with kRange.
    QTest::newRow("terminal code changed without Enter") << "txtCodTPV"
                                                         << "x" << kRange << "txtCodTPV";
    // A 100-character folder is refused because the stored path gains a trailing backslash: 100 +
    // 1 = 101 characters. The "longest folder" row of the path test stores 99 + 1 = 100 and
    // passes.
    QTest::newRow("cash-link folder too long")
        << "txt_cash" << QString(100, 'a')
        << "La ruta del fichero de enlace no puede tener más de 100 caracteres."
        << "txt_cash";
}

void TestTerminalPanel::saveRefusesWhatCannotBeStored()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Every field starts valid, so the single spoiled field is the only one that can cause a
    // refusal.
    fillNewTerminal();
    // A known cash path is set so the last check can prove it is kept after a refusal.
    field("txt_cash")->setText("c:\\cash");
    if (auto *box = window->findChild<QComboBox *>(name)) {
        // The drawer-port list only matters when the drawer kind is index 2. The test picks that
        // kind and enables the list directly, so it can then be left empty.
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
    // Exactly one message is shown, focus is on the field at fault and nothing is stored.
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
    // "c:\cash" is stored upper-cased with a trailing backslash. It is not reported as missing
    // because the test creates CASH under the site root.
    QTest::newRow("new, folder") << false << "c:\\cash"
                                 << "C:\\CASH\\" << false;
    QTest::newRow("new, empty folder") << false << ""
                                       << "\\" << false;
    // A folder that already ends in a backslash gets no second one. No such directory exists, so
    // the save is followed by a warning.
    QTest::newRow("existing, folder with backslash") << true << "d:\\Enlace\\"
                                                     << "D:\\ENLACE\\" << true;
    // 99 characters plus the added backslash make 100, the longest path accepted.
    QTest::newRow("existing, longest folder")
        << true << QString(99, 'x') << QString(99, 'X') + '\\' << true;
}

void TestTerminalPanel::saveAddsOrUpdatesWithThePathRule()
{
    QFETCH(bool, existing);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, missing);
    QDir(site->root()).mkdir("CASH");
    // The existing row carries a drawer port "7" and Enviosp -1. The checks below use both to show
    // which columns a save leaves alone.
    if (existing)
        addRow({{"pconfTpv", "3"},
                {"pconfCod", 2},
                {"pconfPuerto", "COM1"},
                {"pconfCajon", "2"},
                {"pconfCajPuerto", "7"},
                {"pconfidioma", "0"},
                {"Enviosp", -1}});
    fillNewTerminal();
    // Drawer kind 1 has no port to choose, so the save does not write pconfcajpuerto. A new row
    // gets null and an existing row keeps "7".
    list("cmbCajon")->setCurrentIndex(1);
    // All seven options are checked, and each one is stored as -1.
    for (const char *option :
         {"logo", "siempre", "siempre2", "suprimir", "agrupar", "CheckProxi", "chk_cash"})
        child<QCheckBox>(option)->setChecked(true);
    // The profile is picked by its shown text, and its leading number 1234 becomes idperfil.
    list("ComboPerfil")->setCurrentIndex(list("ComboPerfil")->findText("1234 Eventos"));
    field("txt_cash")->setText(typed);
    child<QPushButton>("cmdGuardar")->click();
    // A missing folder gives exactly one "Atención" message that names the stored form of the
    // path.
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
    // The printer 1 and the port LPT1 come from fillNewTerminal.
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
    // Enviosp has no control in this save: an existing row keeps -1 and a new row gets 0.
    QCOMPARE(row.value("enviosp").toInt(), existing ? -1 : 0);
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    // After the save the panel is reset, and Save stays disabled until a code is entered again.
    QVERIFY(!child("cmdGuardar")->isEnabled());
}

void TestTerminalPanel::deleteRemovesTheRowAndMissingIsQuiet()
{
    // Terminal 3 has two rows, with printer codes 1 and 2, and terminal 1 has one row. Deleting
    // terminal 3 must remove both of its rows and leave only terminal 1's.
    addRow({{"pconfTpv", "3"}, {"pconfCod", 1}, {"pconfPuerto", "LPT1"}});
    addRow({{"pconfTpv", "3"}, {"pconfCod", 2}});
    addRow({{"pconfTpv", "1"}, {"pconfCod", 1}});
    enter("txtCodTPV", "3");
    child<QPushButton>("cmdEliminar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(rowCount(), 1);
    QVERIFY(field("txtCodTPV")->text().isEmpty());
    QVERIFY(!child("cmdEliminar")->isEnabled());
    // After the delete the code field is empty, Delete is disabled and focus is back on the code.
    QCOMPARE(focused(), field("txtCodTPV"));

    // A row that went away in the meantime: no message, the panel resets.
    enter("txtCodTPV", "1");
    // The row is removed behind the panel's back, after it was loaded.
    systemDb->execute("DELETE FROM pconfig");
    child<QPushButton>("cmdEliminar")->click();
    // Deleting a row that is already gone shows nothing; the panel just clears its fields.
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(field("txtCodImp")->text().isEmpty());
}

void TestTerminalPanel::clickInTerminalCodeResets()
{
    fillNewTerminal();
    // A mouse click in the code field discards the whole form, including the name label, and
    // disables Save.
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
    // Escape closes the window only from the two code fields. In the port name it leaves the
    // window open.
    QTest::newRow("terminal code") << "txtCodTPV" << true;
    QTest::newRow("printer code") << "txtCodImp" << true;
    QTest::newRow("port name") << "txtNomPuerto" << false;
}

void TestTerminalPanel::escapeInKeyFieldsCloses()
{
    QFETCH(QString, name);
    QFETCH(bool, closes);
    fillNewTerminal();
    field(name)->setFocus();
    QTest::keyClick(field(name), Qt::Key_Escape);
    QCOMPARE(window->isVisible(), !closes);
    // Closing with Escape never saves the filled-in terminal.
    QCOMPARE(rowCount(), 0);
}

void TestTerminalPanel::helpWindowChoice_data()
{
    QTest::addColumn<int>("row"); // -1: left with Escape
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("first printer") << 0 << "1"
                                   << "Epson TM-T20III";
    // Grid row 2 is the printer inserted below, whose code 1234 is longer than the printer field
    // allows to be typed.
    QTest::newRow("code longer than the field") << 2 << "1234"
                                                << "Kitchen 1234";
    QTest::newRow("no choice") << -1 << ""
                               << "";
}

void TestTerminalPanel::helpWindowChoice()
{
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, description);
    systemDb->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (1234, 'Kitchen "
                      "1234', '1')");
    enter("txtCodTPV", "3");
    // A partial code "9" is typed first. A choice in the help window replaces it, and leaving with
    // Escape clears it.
    QTest::keyClicks(field("txtCodImp"), "9");
    // The callback runs on the help window's grid once F1 opens it. It either picks the given row
    // and presses Enter or leaves with Escape.
    answerHelpWindow([row](QAbstractItemView *grid) {
        if (row < 0) {
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        grid->setCurrentIndex(grid->model()->index(row, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::keyClick(field("txtCodImp"), Qt::Key_F1);
    // No modal window is left open and no message is shown in any case.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(field("txtCodImp")->text(), code);
    QCOMPARE(child<QLabel>("lbDesImp")->text(), description);
    // After a choice, focus moves on to the port name. After Escape it stays on the printer code.
    QCOMPARE(focused(), code.isEmpty() ? field("txtCodImp") : field("txtNomPuerto"));
    if (code.isEmpty())
        return;
    // A chosen code is saved whole.
    enter("txtNomPuerto", "LPT1");
    list("cmbIdioma")->setCurrentIndex(0);
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    // The whole code chosen in the help window is stored: for example "1234", not a version cut to
    // the field's limit.
    QCOMPARE(storedRow("3").value("pconfcod").toString(), code);
}

void TestTerminalPanel::lockedSystemDatabase()
{
    QDir(site->root()).mkdir("CASH");
    fillNewTerminal();
    field("txt_cash")->setText("c:\\cash");
    // An exclusive transaction on the system database makes the panel's own write fail until
    // ROLLBACK.
    systemDb->execute("BEGIN EXCLUSIVE");
    const QString notSaved =
        "No se ha guardado la configuración del TPV; no se ha modificado nada.";
    // The failure is also logged as a warning ending in the driver's "locked" text, and the test
    // expects that warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(notSaved + ".*locked"));
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY(messages->last().startsWith(notSaved + "\nCompruebe que la base de datos del sistema"));
    // A failed save keeps every field as the user left it.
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
    // A failed load leaves the typed code and the rest of the panel unchanged.
    QCOMPARE(field("txtCodTPV")->text(), "1");
    // The lock is released before the test ends.
    systemDb->execute("ROLLBACK");
}

void TestTerminalPanel::keyboardAloneFromTopToBottom()
{
    QCOMPARE(focused(), field("txtCodTPV"));
    typeText("1");
    type(Qt::Key_Return);
    typeText("1");
    type(Qt::Key_Return);
    typeText("LPT1");
    type(Qt::Key_Return);
    QCOMPARE(focused(), list("cmbCajon"));
    // The drawer kind stays at its first item, so Enter moves on.
    type(Qt::Key_Return);
    // A new terminal has no language yet: the chain stops there, not on Save.
    QCOMPARE(focused(), list("cmbIdioma"));
    // One Down selects language index 0; the reload below shows it was stored as that index.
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
    // Only the port changes on this pass. The three Enters after it go from the port name through
    // the drawer list to Save, which updates the single row.
    type(Qt::Key_Return);
    field("txtNomPuerto")->selectAll();
    typeText("COM2");
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedRow("1").value("pconfpuerto").toString(), QStringLiteral("COM2"));

    // Reload and delete: Shift+Tab from the code runs back through "Salir",
    // the navigation column, "Copiar a otros TPV…" and "Probar impresora"
    // ("Abrir cajón" has no drawer to open) to "Eliminar", which asks first.
    typeText("1");
    type(Qt::Key_Return);
    field("txtCodTPV")->setFocus();
    QStringList passed;
    // The cap of 12 ends the loop if Delete never gets focus, so the comparison below fails
    // instead of the test hanging.
    while (focused() != child("cmdEliminar") && passed.size() < 12) {
        type(Qt::Key_Backtab, Qt::ShiftModifier);
        passed << focused()->objectName();
    }
    QCOMPARE(passed, QStringList({"PushButton4", "btHistorial", "bt_cajon", "PushButton5",
                                  "PushButton3", "PushButton1", "PushButton2", "cmdCopiarTPV",
                                  "cmdProbarImp", "cmdEliminar"}));
    // The first Enter on Delete is answered No and keeps the row. The second, with no queued
    // answer, deletes it.
    messages->answers << MessagePath::Answer::No;
    type(Qt::Key_Return);
    QCOMPARE(rowCount(), 1);
    type(Qt::Key_Return);
    QCOMPARE(rowCount(), 0);
    QVERIFY(window->isVisible());
    // Both presses asked the same question, which names the terminal by code and by name. Neither
    // press showed a message.
    QCOMPARE(messages->asked.size(), 2);
    QCOMPARE(messages->asked[0].text, "¿Eliminar la configuración del TPV 1 («Barra»)?");
    QVERIFY(messages->shown.isEmpty());
}

void TestTerminalPanel::tabReachesTheOptionsAndEnterInThePathSaves()
{
    fillNewTerminal();
    list("cmbCajon")->setFocus();
    // Tab from the drawer list reaches the first option box, and Space toggles it.
    QTest::keyClick(list("cmbCajon"), Qt::Key_Tab);
    QCOMPARE(focused(), child("logo"));
    QTest::keyClick(focused(), Qt::Key_Space);
    QVERIFY(child<QCheckBox>("logo")->isChecked());
    field("txt_cash")->setFocus();
    // Enter in the cash path moves focus to Save rather than going on through the chain.
    QTest::keyClick(field("txt_cash"), Qt::Key_Return);
    QCOMPARE(focused(), child("cmdGuardar"));
}
