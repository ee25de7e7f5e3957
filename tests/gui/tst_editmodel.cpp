/*
 * Tests the printer, terminal and scale edit panels for unsaved edits, replace questions, refused
 * saves and rows changed by another writer. init opens the window and seeds known rows through
 * other, a second connection to the system database, which tests also use to change rows behind
 * the window; cleanup releases it and closes the window. Answers are queued in messages->answers
 * before the action that asks, and messages->asked records each question, so its count shows how
 * many were raised. rows() renders the listed columns as strings, used to compare the stored
 * tables with the expected ones.
 */
#include "EditModelTest.h"

void TestEditModel::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestEditModel::init()
{
    QVERIFY(openWindow());
    other = site->openSystem();
    // Only printer is emptied first; pconfig and bascula get these rows added.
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
    other.reset();
    closeWindow();
}

void TestEditModel::typeInto(const QString &name, const QString &text)
{
    // Selecting all first makes the typed text replace the field, where plain keyClicks would
    // insert at the cursor.
    QLineEdit *edit = field(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Opens one panel, loads an existing code with Enter and changes one field, leaving an unsaved
// edit with nothing shown or asked yet.
void TestEditModel::loadAndEdit(const QString &panel)
{
    if (panel == "printers") {
        open("PushButton1");
        enter("txtCod", "5");
        // Typed at the cursor after the loaded text, giving "Star serie 5 EDIT".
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

// Each row gives the panel, its code field, another code to move to, the loaded code, and the rows
// expected after saving.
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
    QFETCH(QString, panel);
    QFETCH(QString, codeField);
    QFETCH(QString, otherCode);
    QFETCH(QString, loaded);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, saved);
    loadAndEdit(panel);
    // Queued before the move, for the question about the unsaved edit.
    messages->answers << MessagePath::Answer::Cancel;
    enter(codeField, otherCode);
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, kUnsaved);
    // The edits stay, beside the code they belong to.
    QCOMPARE(field(codeField)->text(), loaded);
    // Saving after Cancel writes the edit under the loaded code, for example printer 5 becomes
    // 'Star serie 5 EDIT' while 3 is untouched.
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(rows(table, columns), saved);
    // The save itself asks nothing more.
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
    // The printer question quotes the stored description of code 5.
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
    // No leaves the table as it was; Yes overwrites, for example terminal 3 becomes
    // '3',3,'LPT9','2' from language index 2.
    QCOMPARE(rows(table, columns), stored);
    // "No" keeps what was typed, to be saved under another code or let go.
    if (MessagePath::Answer(answer) == MessagePath::Answer::No)
        QVERIFY(!field(panel == "printers" ? "txtDes" : "txtNomPuerto")->text().isEmpty());
}

void TestEditModel::unregisteredTerminalIsNotStored()
{
    open("PushButton2");
    enter("txtCodTPV", "3");
    // The code is replaced by 4 without Enter; terminal 4 is not registered, so the save is
    // refused and pconfig is untouched.
    typeInto("txtCodTPV", "4");
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->texts(), QStringList{"El TPV no está registrado"});
    QCOMPARE(rows("pconfig", kTerminalColumns),
             (QStringList{"'3',5,'LPT1','0'", "'1',3,'LPT2','1'"}));
}

void TestEditModel::yesSavesANewCodeAsTyped()
{
    open("PushButton1");
    click("txtCod");
    QTest::keyClicks(field("txtCod"), "40");
    click("txtDes");
    QTest::keyClicks(field("txtDes"), "Nueva");
    // Answers the unsaved-changes question raised by leaving for the scale panel; Yes appends
    // printer 40.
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
    // A terminal loaded, its printer code emptied: "Sí" cannot save it.
    open("PushButton2");
    enter("txtCodTPV", "3");
    typeInto("txtNomPuerto", "COM2");
    // The emptied printer code makes the save fail; the code is then changed to 1 without Enter,
    // so Yes is given for terminal 3.
    field("txtCodImp")->clear();
    typeInto("txtCodTPV", "1");
    messages->answers << MessagePath::Answer::Yes;
    open("PushButton3");
    // The failed Yes keeps the terminal panel, the typed values, and puts the focus on the missing
    // field.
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
    // No let the edit go, so leaving the panel asks nothing further.
    QCOMPARE(messages->asked.size(), 1);
}

void TestEditModel::unchangedCodeAndTelecomandaAskNothing()
{
    open("PushButton1");
    enter("txtCod", "5");
    QTest::keyClicks(field("txtDes"), " EDIT");
    // Tab and Return on an unchanged code both move to the description without asking, and the
    // edit stays.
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
    // Clicking the already checked radio leaves it checked and takes no focus, so it is no change;
    // the one question counted is the printer one answered No.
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
    // Each case makes a No row expecting the other writer's rows and a Yes row expecting this
    // panel's edit.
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
    QFETCH(QString, panel);
    QFETCH(QString, change);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    loadAndEdit(panel);
    // Changed after the load and before the save, so the save sees a row different from the one
    // loaded.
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
    // Every terminal then uses printer 3, so the delete question names terminals 1 and 3.
    other->execute("UPDATE pconfig SET pconfCod = 3");
    open("PushButton1");
    enter("txtCod", "3");
    messages->answers << MessagePath::Answer::No;
    child<QPushButton>("cmdEliminar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text,
             "La impresora 3 («Star serie 3») la usan los TPV 1 y 3. ¿Desea eliminarla?");
    QCOMPARE(rows("printer", {"prnCod"}), (QStringList{"3", "5"}));
    // With terminal 1's row gone the wording turns singular, and Yes deletes the printer.
    other->execute("DELETE FROM pconfig WHERE pconfTpv = '1'");
    messages->answers << MessagePath::Answer::Yes;
    child<QPushButton>("cmdEliminar")->click();
    QCOMPARE(messages->asked[1].text,
             "La impresora 3 («Star serie 3») la usa el TPV 3. ¿Desea eliminarla?");
    QCOMPARE(rows("printer", {"prnCod"}), QStringList{"5"});
}

// Opens a panel and loads a code with Enter; the terminal panel also waits for the catalogue, and
// the reader and cash-drawer panels are only opened.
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

// Puts one distinct set of values into the given panel, through its fields or, for scale and
// reader, its lists.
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

QTEST_MAIN(TestEditModel)
