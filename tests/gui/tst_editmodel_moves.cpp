/*
 * Data-driven GUI tests of the edit panels for when the stored record and what the user holds on
 * screen diverge: another connection changes, inserts or deletes the row between load and save;
 * another code is typed before deleting; the terminal leaves the catalogue while shown; edits are
 * made before any code is given. Each _data function builds named rows, and its test fetches them,
 * drives the window through the fixture helpers, queues the answers the recording message path
 * will give and presses a button. It then compares the questions asked, the rows read back from
 * the table and what the widgets show. Answers must be queued before the press that asks, and
 * recorded messages are cleared after setup so only the press under test is counted.
 */
#include "EditModelTest.h"

// Builds two test rows, one answering "No" and one "Sí", from each case in the table below, so
// every panel is checked for a row changed, inserted and deleted by another program between load
// and save.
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
    // Question endings, one per kind of outside change; each case appends one to the name of its
    // record, e.g. "La impresora 5" + changed.
    const QString changed =
        " ha cambiado en la base de datos desde que se cargó. ¿Desea reemplazarla?";
    const QString appeared =
        " ha sido grabada por otro programa después de cargarla. ¿Desea reemplazarla?";
    const QString gone =
        " ha sido eliminada por otro programa después de cargarla. ¿Desea grabarla de nuevo?";
    // Rows no case touches, written as rows() returns them, so each expected table state shows
    // that only the record in question moved.
    const QString printer3 = "3,'Star serie 3','0'";
    const QString terminal1 = "'1',3,'LPT2','1'";
    const QString scale8 = "8,1,9600";
    // Cashconnect has the single column rutafichero, so each stored row of the cash link is one
    // quoted path.
    const QStringList cash{"rutafichero"};
    // What the other program does; then what is stored after "No" (and what
    // the panel shows of it) and after "Sí".
    const struct
    {
        const char *panel;
        const char *kind;
        // Code typed to load the record; empty for the reader and the cash link, whose tables hold
        // one row and no code.
        QString code;
        // Statement run before the load; the two "inserted" cases with one-row tables empty the
        // table here so the panel loads nothing and the other's INSERT is a row that appeared.
        QString before;
        // What the other program runs after the panel has loaded and been filled with the panel's
        // own values.
        QString change;
        QString record;
        QString table;
        QStringList columns;
        // theirs is the table after "No", which keeps the other's write; mine is the table after
        // "Sí", where the panel's values win. Example: printer 5 deleted, "No" leaves only printer
        // 3, "Sí" writes 5 back as 'Mía','2'.
        QStringList theirs;
        QStringList mine;
        // Widget checked after "No" and the text it must show; an empty shown means the panel
        // cleared the deleted record's field.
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
    // The answer goes in as int because its column is declared int; the "no" row expects theirs
    // and the "yes" row mine, and both rows expect the same question and the same shown value.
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

// Loads a record, fills in the panel's values, lets the other connection move the stored row,
// saves, and checks the one question, the stored rows and, after "No", the screen.
void TestEditModel::storedRowMovedSinceTheLoad()
{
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
    // Runs only when the case needs the table emptied before loading, so the panel starts from no
    // stored row.
    if (!before.isEmpty())
        other->execute(before);
    // The order matters: the outside change comes after load and fillMine, so the panel holds a
    // loaded version that no longer matches what is stored when it saves.
    load(panel, code);
    fillMine(panel);
    other->execute(change);
    // Setup may have recorded messages; clearing both lists leaves only what the save press
    // produces.
    messages->shown.clear();
    messages->asked.clear();
    // Exactly one answer is queued, for the single conflict question the save must ask.
    messages->answers << MessagePath::Answer(answer);
    // The cash link panel saves with PushButton6; every other panel saves with cmdGuardar.
    child<QPushButton>(panel == "cash link" ? "PushButton6" : "cmdGuardar")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, question);
    // Compared right after the answer: "No" must leave the other's write untouched, "Sí" must have
    // written the panel's values over it or back in.
    QCOMPARE(rows(table, columns), stored);
    // After "No" the panel reloads what is stored: printer 5 changed shows "Suya", a deleted scale
    // shows an empty port, a deleted cash link shows the path the panel falls back to.
    if (MessagePath::Answer(answer) == MessagePath::Answer::No) {
        // Shown as it is now, and never said to be saved.
        auto *list = qobject_cast<QComboBox *>(child(shownField));
        QCOMPARE(list ? list->currentText() : field(shownField)->text(), shown);
        QVERIFY(!messages->texts().contains("datos grabados"));
    }
}

// Rows where a record is loaded and edited, another code is typed over it without a lookup, and
// Eliminar is pressed; the deletion must hit the loaded record, never the typed code.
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
    // First answer refuses the unsaved-edits question (kUnsaved), second confirms the deletion
    // question that follows.
    const QList<MessagePath::Answer> letGoThenDelete{MessagePath::Answer::No,
                                                     MessagePath::Answer::Yes};
    // Printer 5 is loaded and 3 typed: the question names printer 5 and the terminal that uses it,
    // and afterwards only printer 3 is stored.
    QTest::newRow("printer") << "printers"
                             << "3"
                             << "" << letGoThenDelete
                             << QStringList{kUnsaved,
                                            "La impresora 5 («Star serie 5») la usa el TPV 3. "
                                            "¿Desea eliminarla?"}
                             << "printer" << kPrinterColumns << QStringList{"3,'Star serie 3','0'"};
    // Cancel on the unsaved-edits question stops the deletion: it is the only question, and both
    // printers stay.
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
    // Scale 7 is loaded and 8 typed; scale 7 goes and 8 stays.
    QTest::newRow("scale") << "scale"
                           << "8"
                           << "" << letGoThenDelete
                           << QStringList{kUnsaved, "¿Eliminar la báscula 7?"} << "bascula"
                           << kScaleColumns << QStringList{"8,1,9600"};
}

void TestEditModel::deleteWithEditsAndAnotherCodeTyped()
{
    QFETCH(QString, panel);
    QFETCH(QString, typed);
    QFETCH(QString, extraRows);
    QFETCH(QList<MessagePath::Answer>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    // The extra rows must exist before the load so the panel sees all of them as part of the
    // record.
    if (!extraRows.isEmpty())
        other->execute(extraRows);
    loadAndEdit(panel);
    // Only printers, terminals and scale rows reach this test, so the last branch serves the
    // scale.
    const QString keyField = panel == "printers"    ? "txtCod"
                             : panel == "terminals" ? "txtCodTPV"
                                                    : "txtCodBas";
    // Kept to check that Cancel brings back the loaded code over the typed one.
    const QString loaded = field(keyField)->text();
    // Another code typed over the loaded one, never looked up.
    typeInto(keyField, typed);
    // Assigned rather than appended, so earlier answers cannot be consumed by this press.
    messages->answers = answers;
    child<QPushButton>("cmdEliminar")->click();
    QStringList texts;
    // Every question of the press, in order, so both the count and the sequence are compared.
    for (const auto &question : messages->asked)
        texts << question.text;
    QCOMPARE(texts, asked);
    QCOMPARE(rows(table, columns), stored);
    // The only Cancel row is the printer one, which is why the check reads txtDes and the edited
    // printer description.
    if (answers.constFirst() == MessagePath::Answer::Cancel) {
        // Where the user was: the edits beside the code they belong to.
        QCOMPARE(field(keyField)->text(), loaded);
        QCOMPARE(field("txtDes")->text(), "Star serie 5 EDIT");
    }
}

// Builds its own site with a separate catalogue connection so the test can remove terminal 4 from
// icierre while the terminals panel shows it, then register it again.
void TestEditModel::terminalUnregisteredAfterThePanelOpened()
{
    // The window and the other connection belong to the shared site, so both go before that site
    // is replaced.
    window.reset();
    other.reset();
    site = std::make_unique<SiteFixture>();
    OwnCatalogue catalogue(site->options());
    site->createSqlSite(catalogue.name());
    QVERIFY(openWindow(site->options()));
    other = site->openSystem();
    // Printer 3 must exist for the printer code entered below to be accepted.
    other->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (3, 'Star', '0')");
    open("PushButton2");
    enter("txtCodTPV", "4");
    // The terminal name comes from the catalogue lookup, so the label is read only after the
    // lookup finishes.
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(child<QLabel>("lbNomTPV")->text(), "Terraza");
    enter("txtCodImp", "3");
    enter("txtNomPuerto", "LPT1");
    child<QComboBox>("cmbIdioma")->setCurrentIndex(0);
    // Drops messages from setup so the save below is judged alone.
    messages->shown.clear();

    // The suite removes the terminal while the panel shows it.
    catalogue.connection().execute("DELETE FROM icierre WHERE cierreCod = '4'");
    child<QPushButton>("cmdGuardar")->click();
    // The save is refused with one message, writes no pconfig row and keeps the typed port on
    // screen, so pressing again can succeed.
    QCOMPARE(messages->texts(), QStringList{"El TPV no está registrado"});
    QVERIFY(rows("pconfig", {"pconfTpv"}).isEmpty());
    QCOMPARE(field("txtNomPuerto")->text(), "LPT1");

    // Registered again: the same press saves.
    catalogue.connection().execute("INSERT INTO icierre VALUES ('4', 'Terraza', false)");
    messages->shown.clear();
    // The same panel, unchanged, now saves without a single message and stores terminal 4 with its
    // port.
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(rows("pconfig", {"pconfTpv", "pconfPuerto"}), QStringList{"'4','LPT1'"});
    // Closed here because the window was opened on this test's own site.
    window.reset();
}

// Makes edits before any code is given: a new printer code with a description, a send profile for
// terminals, and port and speed for any other panel, which means the scale. Nothing may be asked
// yet.
void TestEditModel::editBeforeCode(const QString &panel)
{
    if (panel == "printers") {
        open("PushButton1");
        typeInto("txtCod", "9");
        typeInto("txtDes", "Nueva");
    } else if (panel == "terminals") {
        open("PushButton2");
        auto *profiles = child<QComboBox>("ComboPerfil");
        // The item is found by its displayed text, spaces included.
        profiles->setCurrentIndex(profiles->findText("5  Sala"));
    } else {
        open("PushButton3");
        choose({"cmbCOM", "cmbVel"}, {"COM 4", "2400"});
    }
    QVERIFY(messages->asked.isEmpty());
}

// True while the edits made by editBeforeCode are still on screen; its branches must match
// editBeforeCode's one for one.
bool TestEditModel::showsEditsBeforeCode(const QString &panel) const
{
    if (panel == "printers")
        return field("txtDes")->text() == "Nueva";
    if (panel == "terminals")
        return child<QComboBox>("ComboPerfil")->currentText() == "5  Sala";
    return child<QComboBox>("cmbCOM")->currentText() == "COM 4" &&
           child<QComboBox>("cmbVel")->currentText() == "2400";
}

// Rows where edits made before the code meet a code that is already stored (a question listing the
// changes is expected) or a new one (no question).
void TestEditModel::editsBeforeTheCodeOfAStoredRecordAreAsked_data()
{
    QTest::addColumn<QString>("panel");
    // How the code is reached: typed with Enter, or chosen in the help list.
    QTest::addColumn<bool>("byHelp");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    // What is shown after the answer.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // After "Guardar" when the edits were kept, else after leaving the panel.
    QTest::addColumn<QStringList>("stored");
    const int yes = int(MessagePath::Answer::Yes);
    const int no = int(MessagePath::Answer::No);
    // The line after the question lists each edited field as stored value → edited value.
    const QString printer = "La impresora 5 («Star serie 5») ya existe. ¿Aplicar lo escrito?\n"
                            "Descripción: Star serie 5 → Nueva";
    const QString printerDropped = "No se ha aplicado lo escrito: se muestra la impresora 5 "
                                   "(«Star serie 5») tal como está guardada.";
    const QStringList printers{"3,'Star serie 3','0'", "5,'Star serie 5','1'"};
    QTest::newRow("printer, Enter, no")
        << "printers" << false << "5" << no << printer << QStringList{printerDropped} << false
        << "printer" << kPrinterColumns << printers;
    QTest::newRow("printer, help, yes")
        << "printers" << true << "5" << yes << printer << QStringList{} << true << "printer"
        << kPrinterColumns << QStringList{"3,'Star serie 3','0'", "5,'Nueva','1'"};
    QTest::newRow("printer, help, no")
        << "printers" << true << "5" << no << printer << QStringList{printerDropped} << false
        << "printer" << kPrinterColumns << printers;
    // Code 9 is not stored, so nothing is asked and Guardar inserts it; the type was never touched
    // and is expected stored as '0'.
    QTest::newRow("printer, new code")
        << "printers" << false << "9" << yes << "" << QStringList{} << true << "printer"
        << kPrinterColumns
        << QStringList{"3,'Star serie 3','0'", "5,'Star serie 5','1'", "9,'Nueva','0'"};

    // idperfil is read so the profile edit shows: 5 after "Sí", NULL after "No".
    const QStringList terminalColumns{"pconfTpv", "pconfPuerto", "idperfil"};
    const QString terminal = "La configuración del TPV 3 ya existe. ¿Aplicar lo escrito?\n"
                             "Perfil de envio: 0   Ninguno → 5  Sala";
    QTest::newRow("terminal, yes")
        << "terminals" << false << "3" << yes << terminal << QStringList{} << true << "pconfig"
        << terminalColumns << QStringList{"'3','LPT1',5", "'1','LPT2',NULL"};
    QTest::newRow("terminal, no")
        << "terminals" << false << "3" << no << terminal
        << QStringList{"No se ha aplicado lo escrito: se muestra la configuración del TPV 3 tal "
                       "como está guardada."}
        << false << "pconfig" << terminalColumns
        << QStringList{"'3','LPT1',NULL", "'1','LPT2',NULL"};
    // Terminal 2 has no row: nothing to save until its printer is given.
    QTest::newRow("terminal, new code") << "terminals" << false << "2" << yes << "" << QStringList{}
                                        << true << "pconfig" << terminalColumns << QStringList{};

    // The scale edits change two fields, so the details hold two lines.
    const QString scale = "La báscula 8 ya existe. ¿Aplicar lo escrito?\n"
                          "Puerto: COM 1 → COM 4\nVelocidad: 9600 → 2400";
    QTest::newRow("scale, yes") << "scale" << false << "8" << yes << scale << QStringList{} << true
                                << "bascula" << kScaleColumns
                                << QStringList{"7,2,1200", "8,4,2400"};
    QTest::newRow("scale, no")
        << "scale" << false << "8" << no << scale
        << QStringList{"No se ha aplicado lo escrito: se muestra la báscula 8 tal como está "
                       "guardada."}
        << false << "bascula" << kScaleColumns << QStringList{"7,2,1200", "8,1,9600"};
    // Scale 9 has no row: the lists not chosen yet are to be chosen first.
    QTest::newRow("scale, new code")
        << "scale" << false << "9" << yes << "" << QStringList{"Nuevo código de báscula"} << true
        << "bascula" << kScaleColumns << QStringList{};
}

void TestEditModel::editsBeforeTheCodeOfAStoredRecordAreAsked()
{
    QFETCH(QString, panel);
    QFETCH(bool, byHelp);
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, told);
    QFETCH(bool, kept);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    editBeforeCode(panel);
    // Queued even when no question is expected; then the answer stays unused.
    messages->answers << MessagePath::Answer(answer);
    // Only printer rows use the help list.
    if (byHelp) {
        // Printer 5 is the second of the list, by code.
        field("txtCod")->setFocus();
        // answerHelp is set up before F1 so the list opened by the key is answered with its second
        // entry.
        answerHelp(1);
        QTest::keyClick(field("txtCod"), Qt::Key_F1);
    } else {
        const QString key = panel == "printers"    ? "txtCod"
                            : panel == "terminals" ? "txtCodTPV"
                                                   : "txtCodBas";
        enter(key, code);
        // The code is looked up against the catalogue; the question and the screen are checked
        // only once that lookup is done.
        QVERIFY(waitForCatalogue(window->session()));
    }
    QCOMPARE(messages->asked.size(), question.isEmpty() ? 0 : 1);
    // The fields it would change are listed under the question.
    if (!question.isEmpty())
        QCOMPARE(messages->asked[0].text + u'\n' + messages->asked[0].details, question);
    QCOMPARE(messages->texts(), told);
    QCOMPARE(showsEditsBeforeCode(panel), kept);
    if (stored.isEmpty())
        return;
    // Kept edits are saved with Guardar; dropped ones leave the panel, where an asked count still
    // at one shows that leaving added no question.
    if (kept) {
        // Seen and said yes to: the edits are the record's now.
        child<QPushButton>("cmdGuardar")->click();
    } else {
        // Nothing left to save: leaving asks nothing.
        open("PushButton5");
        QCOMPARE(messages->asked.size(), 1);
    }
    QCOMPARE(rows(table, columns), stored);
}

// One row per keyed panel, with the code field that gets the click.
void TestEditModel::clickInTheCodeKeepsEditsBeforeIt_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("key");
    QTest::newRow("printers") << "printers"
                              << "txtCod";
    QTest::newRow("terminals") << "terminals"
                               << "txtCodTPV";
    QTest::newRow("scale") << "scale"
                           << "txtCodBas";
}

// Edits, then a click in the code field: nothing is asked or shown, the edits stay and focus sits
// in the code field.
void TestEditModel::clickInTheCodeKeepsEditsBeforeIt()
{
    QFETCH(QString, panel);
    QFETCH(QString, key);
    editBeforeCode(panel);
    // The edits wait for the code about to be typed: nothing to ask, and a
    // "Sí" could not save them anyway.
    click(key);
    QVERIFY(messages->asked.isEmpty());
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(showsEditsBeforeCode(panel));
    QCOMPARE(window->focusWidget(), field(key));
}
