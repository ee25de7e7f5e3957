/*
 * Drives the history panel by keyboard alone inside a PanelHost, whose database, message path and
 * window are rebuilt for every test. init seeds two printers and records three change sets against
 * them. The tests then read back what the list and field views show through column and fields, and
 * move focus with type, which always sends keys to whatever widget holds the focus. Questions
 * raised by Deshacer are answered from host->messages.answers in queue order. What was shown or
 * asked is checked afterwards, together with the printer rows that were left.
 */
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "RecordedChange.h"
#include "gui/HistoryPanel.h"
#include "gui/widgets/ChangeFields.h"
#include "historyreading/HistoryListModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The history panel at a till with a keyboard only: the change sets newest
// first, the fields of the one chosen, the filters, and Deshacer with its
// questions.
class TestHistoryPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsNewestFirstWithTheChosenFields();
    void walkedByKeyboard();
    void followsTheRecordOnScreen();
    void undoAsksFirst_data();
    void undoAsksFirst();
    void aRefusedUndoSaysWhy();
    void aRefusedUndoShowsWhatOthersChanged();
    void daysFilterTheList_data();
    void daysFilterTheList();
    void endReachesTheOldest_data();
    void endReachesTheOldest();
    void aCellCutShortIsReadWhole();

private:
    // Finds a control by object name inside the host's window and casts it to T, so tests name
    // controls as the screen does.
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(host->window(), name);
    }
    // The widget holding the keyboard focus, as the host reports it.
    QWidget *focused() const { return host->focused(); }
    // Sends the key to the focused widget, so each test follows the panel's own focus moves rather
    // than choosing a target.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
    }
    // Records one change set that rewrites a printer's description and returns its id.
    qint64 save(int code, const QString &description);
    // What the list shows in a column, top to bottom.
    QStringList column(int column) const;
    // One string per top-level row of grdCampos: its four columns joined by '|', as in "Impresora
    // 5|Descripción|Epson TM|Epson TM-T88".
    QStringList fields() const;

    std::unique_ptr<PanelHost> host;
    // Parented to the host's window, so it goes away when host is reset.
    HistoryPanel *panel = nullptr;
    // Ids of the three saves in init, in the order they were made, so first < second < third.
    qint64 first = 0;
    qint64 second = 0;
    qint64 third = 0;
};

// Keyed on printer.prnCod = code with origin "Impresoras: Guardar", so the panel names each field
// change "Impresora <code>".
qint64 TestHistoryPanel::save(int code, const QString &description)
{
    return RecordedChange::make(
        host->db(), "panel", "Impresoras: Guardar", {{"printer", "prnCod", code}},
        {QString("UPDATE printer SET prnDes = '%1' WHERE prnCod = %2").arg(description).arg(code)});
}

// Order matters: the printer rows must exist before the saves update them, and the panel is built
// only after all three saves so that its first load lists them.
void TestHistoryPanel::init()
{
    host = std::make_unique<PanelHost>();
    // Written directly rather than through save, so the first recorded change notes them as
    // another program's, listed as change first - 1.
    host->db().execute("INSERT INTO printer VALUES (5, 'Epson', '1')");
    host->db().execute("INSERT INTO printer VALUES (12, 'Star', '2')");
    first = save(5, "Epson TM");
    second = save(12, "Star TSP");
    third = save(5, "Epson TM-T88");
    // Built with the session and message path of the host, so questions and messages reach the
    // test's recorder.
    panel = new HistoryPanel(host->session, host->messages, host->window());
    host->adopt(panel);
    host->open();
}

void TestHistoryPanel::cleanup()
{
    // Drops the window, the panel and the database, so the next test starts from init again.
    host.reset();
}

QStringList TestHistoryPanel::column(int at) const
{
    // Reads the table's own model, so the counts cover only the rows that model holds at that
    // moment.
    const QAbstractItemModel *model = child<QTableView>("grdCambios")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, at).data().toString();
    return texts;
}

QStringList TestHistoryPanel::fields() const
{
    // The field view of the change set chosen in the list.
    const auto *view = child<QTreeWidget>("grdCampos");
    QStringList lines;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = view->topLevelItem(i);
        lines << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
    }
    return lines;
}

void TestHistoryPanel::listsNewestFirstWithTheChosenFields()
{
    // The panel opens with the list focused and its newest row chosen.
    QCOMPARE(focused(), child("grdCambios"));
    // Under those of the start-up that made the tables.
    QCOMPARE(column(0).first(3), (QStringList{QString::number(third), QString::number(second),
                                              QString::number(first)}));
    // Column 4 sums up each change set, old value → new value.
    QCOMPARE(column(4).first(3), (QStringList{"Impresora 5: descripción Epson TM → Epson TM-T88",
                                              "Impresora 12: descripción Star → Star TSP",
                                              "Impresora 5: descripción Epson → Epson TM"}));
    // Only the newest row, third, is chosen, so only its one field change appears.
    QCOMPARE(fields(), QStringList{"Impresora 5|Descripción|Epson TM|Epson TM-T88"});
    // Down moves the choice to second, and the field view follows it at once.
    type(Qt::Key_Down);
    QCOMPARE(fields(), QStringList{"Impresora 12|Descripción|Star|Star TSP"});
    // Nothing the panel shows is a setting to save.
    QVERIFY(!host->saveButton()->isEnabled());
    // Neither button has anything to act on in this panel.
    QVERIFY(!host->deleteButton()->isEnabled());
}

void TestHistoryPanel::walkedByKeyboard()
{
    // Tab leaves the list for the next stop, whatever row it is on.
    type(Qt::Key_Down);
    type(Qt::Key_Tab);
    QCOMPARE(focused(), child("grdCampos"));
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), child("grdCambios"));
    // Enter goes on by the screen's order, down to Deshacer.
    type(Qt::Key_Return);
    // Enter moves on from the list to the field view.
    QCOMPARE(focused(), child("grdCampos"));
    type(Qt::Key_Return);
    QCOMPARE(focused(), child("cmdDeshacer"));
    // Tab on to the filters; a key only once a table has keys.
    type(Qt::Key_Tab);
    QCOMPARE(focused(), child("cmbHistTabla"));
    // The key field stays disabled while no table is chosen in cmbHistTabla.
    QVERIFY(!child("txtHistClave")->isEnabled());
    type(Qt::Key_Return);
    QCOMPARE(focused(), child("txtHistDesde"));
    type(Qt::Key_Return);
    QCOMPARE(focused(), child("txtHistHasta"));
    type(Qt::Key_Return);
    QCOMPARE(focused(), child("txtHistTexto"));
    // The text filter keeps only the change that wrote "Star TSP", which is second.
    QTest::keyClicks(focused(), "Star TSP");
    type(Qt::Key_Return);
    // Enter on the last filter returns focus to the list.
    QCOMPARE(focused(), child("grdCambios"));
    QCOMPARE(column(0), QStringList{QString::number(second)});

    // Escape dismisses the panel once, with no message and no question.
    QSignalSpy left(panel, &WorkPanel::dismissed);
    type(Qt::Key_Escape);
    QVERIFY(panel->isHidden());
    QCOMPARE(left.size(), 1);
    QVERIFY(host->messages.shown.isEmpty());
    QVERIFY(host->messages.asked.isEmpty());
}

void TestHistoryPanel::followsTheRecordOnScreen()
{
    // Following a record sets both the table and the key filter from it.
    panel->follow(RecordRef{"printer", "5"});
    QCOMPARE(child<QComboBox>("cmbHistTabla")->currentText(), "Impresoras");
    QCOMPARE(child<QLineEdit>("txtHistClave")->text(), "5");
    // The rows written by hand before the first save were recorded by it
    // first, as another program's.
    QCOMPARE(column(0), (QStringList{QString::number(third), QString::number(first),
                                     QString::number(first - 1)}));
    // Another table chosen: every record of it.
    auto *tables = child<QComboBox>("cmbHistTabla");
    tables->setFocus();
    // Down steps through the combo until it reads Báscula.
    while (tables->currentText() != "Báscula")
        type(Qt::Key_Down);
    // No recorded change touches that table, so the list is empty.
    QVERIFY(column(0).isEmpty());
}

void TestHistoryPanel::undoAsksFirst_data()
{
    // Whether another program rewrites printer 5 after the change set.
    QTest::addColumn<bool>("changedSince");
    // Answers to the questions, in the order they are asked.
    QTest::addColumn<QList<int>>("answers");
    // Printer rows expected afterwards; row 1 comes from start-up and is never touched.
    QTest::addColumn<QStringList>("printers");
    using A = MessagePath::Answer;
    const QString one = "1,'Epson TM-T20III','0'";
    // Refused: both descriptions keep the X values.
    QTest::newRow("no") << false << QList<int>{int(A::No)}
                        << QStringList{one, "5,'Epson X','1'", "12,'Star X','2'"};
    // Accepted: both go back to what the earlier saves left.
    QTest::newRow("yes") << false << QList<int>{int(A::Yes)}
                         << QStringList{one, "5,'Epson TM-T88','1'", "12,'Star TSP','2'"};
    // The second question, about records changed since, is refused, so nothing is undone and
    // printer 5 keeps Otra.
    QTest::newRow("changed since, cancel") << true << QList<int>{int(A::Yes), int(A::No)}
                                           << QStringList{one, "5,'Otra','1'", "12,'Star X','2'"};
    // Accepted without the changed record: printer 12 is restored while printer 5 stays Otra.
    QTest::newRow("changed since, skip") << true << QList<int>{int(A::Yes), int(A::Yes)}
                                         << QStringList{one, "5,'Otra','1'", "12,'Star TSP','2'"};
}

void TestHistoryPanel::undoAsksFirst()
{
    QFETCH(bool, changedSince);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, printers);
    // A change set touching both printers, newer than all three saves.
    const qint64 both =
        RecordedChange::make(host->db(), "panel", "Impresoras: Guardar",
                             {{"printer", "prnCod", 5}, {"printer", "prnCod", 12}},
                             {"UPDATE printer SET prnDes = 'Epson X' WHERE prnCod = 5",
                              "UPDATE printer SET prnDes = 'Star X' WHERE prnCod = 12"});
    // Written after the change set, so printer 5 no longer holds what it set.
    if (changedSince)
        host->db().execute("UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5");
    // Reopening reloads the list, which puts both at the top.
    host->open();
    QCOMPARE(column(0).constFirst(), QString::number(both));
    // The time in column 1 of that row is quoted in the question.
    const QString when = column(1).constFirst();
    for (int answer : answers)
        host->messages.answers << MessagePath::Answer(answer);

    type(Qt::Key_D, Qt::AltModifier);
    // QTRY because the undo runs on a thread of its own, and each answer consumed corresponds to
    // one question asked.
    QTRY_COMPARE(host->messages.asked.size(), answers.size());
    // The write goes on a thread of its own; the window takes no key until it ends.
    QTRY_VERIFY(!panel->busy());
    QVERIFY(host->window()->isEnabled());
    QCOMPARE(printerRows(host->db()), printers);
    // What will change goes apart, where it scrolls, however long.
    QCOMPARE(
        host->messages.asked[0].text,
        QString("¿Deshacer el cambio %1 (Impresoras: Guardar, %2)? Cambiará:").arg(both).arg(when));
    // The details list only the records that will change, so a changed printer 5 is left out.
    QCOMPARE(host->messages.asked[0].details,
             changedSince ? "Impresora 12: Descripción: Star X → Star TSP"
                          : "Impresora 5: Descripción: Epson X → Epson TM-T88\n"
                            "Impresora 12: Descripción: Star X → Star TSP");
    if (changedSince) {
        QCOMPARE(host->messages.asked[1].text,
                 QString("Estos registros han cambiado después del cambio %1 y no se deshacen. "
                         "¿Desea deshacer el resto sin ellos? (No: no se deshace nada)")
                     .arg(both));
        QCOMPARE(host->messages.asked[1].details,
                 "Impresora 5 ha cambiado después: Descripción es Otra, se esperaba Epson X");
    }
    // Undone only when every question was answered and the last answer was Yes. For "changed
    // since, skip" there are 2 answers with Yes last, giving true; for "changed since, cancel" the
    // last answer is No, and for "no" it is No.
    const bool undone = answers.size() == (changedSince ? 2 : 1) &&
                        answers.constLast() == int(MessagePath::Answer::Yes);
    if (undone) {
        // The undo heads the list, as a change set of its own; the other
        // program's change, noted first, comes under it.
        QCOMPARE(host->messages.texts(),
                 QStringList{QString("Deshecho el cambio %1: es el cambio %2 del historial.")
                                 .arg(both)
                                 .arg(column(0).constFirst())});
        // Column 3 of the top row names the undo, partial when printer 5 was left out.
        QStringList heads{changedSince ? QString("deshace en parte el cambio %1 (quedan: "
                                                 "Impresora 5)")
                                             .arg(both)
                                       : QString("deshace el cambio %1").arg(both)};
        // The outside write is recorded just below the undo.
        if (changedSince)
            heads << "cambiado fuera del programa";
        QCOMPARE(column(3).first(heads.size()), heads);
    } else {
        // With nothing undone, no message is shown and the list keeps both on top.
        QVERIFY(host->messages.shown.isEmpty());
        QCOMPARE(column(0).constFirst(), QString::number(both));
    }
}

void TestHistoryPanel::aRefusedUndoSaysWhy()
{
    // Printer 12 is deleted after second changed it.
    host->db().execute("DELETE FROM printer WHERE prnCod = 12");
    type(Qt::Key_Down);
    QCOMPARE(column(0).at(1), QString::number(second));
    type(Qt::Key_D, Qt::AltModifier);
    // Refused with one message and no question, naming the deleted record in its details.
    QTRY_COMPARE(host->messages.shown.size(), 1);
    QVERIFY(host->messages.asked.isEmpty());
    QCOMPARE(host->messages.texts(),
             QStringList{QString("Los registros que cambió el cambio %1 se han eliminado "
                                 "después; no hay nada que deshacer.\nNo se ha cambiado nada.")
                             .arg(second)});
    QCOMPARE(host->messages.shown[0].details, "Impresora 12 se ha eliminado después del cambio");
    // Focus stays on the button.
    QCOMPARE(focused(), child("cmdDeshacer"));
}

void TestHistoryPanel::aRefusedUndoShowsWhatOthersChanged()
{
    // Another program writes while the question is up: the undo gives up,
    // and what that program did is in the list at once, the cursor still
    // on the change set tried.
    bool written = false;
    // Runs before each message or question is shown; std::exchange lets it write only the first
    // time.
    host->messages.setBeforeShowing([&] {
        if (std::exchange(written, true))
            return;
        // A separate connection, so the write comes from outside the panel's session.
        auto other = host->site.openSystem();
        other->execute("UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 12");
    });
    type(Qt::Key_Down);
    QCOMPARE(column(0).at(1), QString::number(second));
    // The question is answered Yes, but the outside write made during it makes the undo give up.
    host->messages.answers << MessagePath::Answer::Yes;
    type(Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(host->messages.shown.size(), 1);
    QCOMPARE(host->messages.last(), "Los registros han cambiado mientras tanto; no se ha cambiado "
                                    "nada. Vuelva a intentarlo.");
    // The outside change heads the list at once.
    QCOMPARE(column(3).constFirst(), "cambiado fuera del programa");
    QCOMPARE(column(4).constFirst(), "Impresora 12: descripción Star TSP → Otra");
    const auto *list = child<QTableView>("grdCambios");
    // The current row still points at second.
    QCOMPARE(list->model()->index(list->currentIndex().row(), 0).data().toString(),
             QString::number(second));
    QCOMPARE(focused(), child("cmdDeshacer"));
    // Removes the hook.
    host->messages.setBeforeShowing({});
}

void TestHistoryPanel::daysFilterTheList_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("origins");
    QTest::addColumn<QString>("refused");
    // The list as filtered by the from and to fields, checked through column 3 (origins). An empty
    // string leaves that end open.
    QTest::newRow("from a day") << "2026-12-03"
                                << "" << QStringList{"Terminal: Guardar"} << "";
    QTest::newRow("to a day, whole")
        << ""
        << "2026-12-02" << QStringList{"Báscula: Guardar", "Impresoras: Guardar"} << "";
    // The to day is included up to its last millisecond, while midnight of the next day falls
    // outside.
    QTest::newRow("one day") << "2026-12-02"
                             << "2026-12-02" << QStringList{"Báscula: Guardar"} << "";
    // Month 13 is refused, so the list stays unfiltered; %1 is the example day, filled in by the
    // test from today.
    QTest::newRow("no date") << "2026-13-01"
                             << ""
                             << QStringList{"Terminal: Guardar", "Báscula: Guardar",
                                            "Impresoras: Guardar"}
                             << "«2026-13-01» no es una fecha: escríbala como AAAA-MM-DD, por "
                                "ejemplo %1.";
}

void TestHistoryPanel::daysFilterTheList()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, origins);
    QFETCH(QString, refused);
    // Local days, as --since takes them.
    host->db().execute("DELETE FROM tpvconfig_historial");
    host->db().execute("DELETE FROM tpvconfig_cambios");
    const QStringList made{"2026-12-01T10:00:00", "2026-12-02T23:59:59.999", "2026-12-03T00:00:00"};
    const QStringList madeBy{"Impresoras: Guardar", "Báscula: Guardar", "Terminal: Guardar"};
    // Times are stored in UTC but given as local, so the filter has to compare local days.
    for (int i = 0; i < made.size(); ++i)
        host->db().execute(
            "INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen) "
            "VALUES (?, 'ana', 'caja1', 'panel', ?)",
            {QDateTime::fromString(made[i], Qt::ISODateWithMs).toUTC().toString(Qt::ISODateWithMs),
             madeBy[i]});
    host->open();
    child("txtHistDesde")->setFocus();
    QTest::keyClicks(focused(), from);
    type(Qt::Key_Return);
    if (!refused.isEmpty()) {
        // Told once, the day kept as typed, the focus back on it, the list
        // as it was.
        QCOMPARE(host->messages.texts(),
                 QStringList{refused.arg(QDate::currentDate().toString(Qt::ISODate))});
        QCOMPARE(focused(), child("txtHistDesde"));
        QCOMPARE(child<QLineEdit>("txtHistDesde")->text(), from);
        type(Qt::Key_Tab);
        // Tab after the refusal shows no second message.
        QCOMPARE(host->messages.shown.size(), 1);
        QCOMPARE(column(3), origins);
        return;
    }
    // Return left the focus on txtHistHasta.
    QTest::keyClicks(focused(), to);
    type(Qt::Key_Return);
    // Return on the to field moves on to the text filter.
    QCOMPARE(focused(), child("txtHistTexto"));
    QCOMPARE(column(3), origins);
    QVERIFY(host->messages.shown.isEmpty());
}

void TestHistoryPanel::endReachesTheOldest_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("End") << int(Qt::NoModifier);
    QTest::newRow("Ctrl+End") << int(Qt::ControlModifier);
}

void TestHistoryPanel::endReachesTheOldest()
{
    QFETCH(int, modifiers);
    // More than a few pages of them.
    host->db().beginTransaction();
    // Three pages' worth of rows, added in one transaction.
    for (int i = 0; i < HistoryListModel::kPage * 3; ++i)
        host->db().execute("INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen) "
                           "VALUES ('2026-12-01T10:00:00.000Z', 'ana', 'caja1', 'panel', 'x')");
    host->db().commit();
    // The minimum id and the count also include the rows from start-up and init.
    const Recordset kept =
        host->db().query("SELECT min(id) AS oldest, count(*) AS n FROM tpvconfig_cambios");
    const qint64 oldest = kept.value("oldest").toLongLong();
    host->open();
    type(Qt::Key_End, Qt::KeyboardModifiers(modifiers));
    const auto *list = child<QTableView>("grdCambios");
    // End loads every row, not only the first page.
    QCOMPARE(list->model()->rowCount(), kept.value("n").toInt());
    QCOMPARE(list->currentIndex().row(), list->model()->rowCount() - 1);
    QCOMPARE(list->currentIndex().data().toString(), QString::number(oldest));
    // Ctrl+Home returns to the newest row.
    type(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(list->currentIndex().row(), 0);
}

// A value or an origin longer than its column is read whole below them.
void TestHistoryPanel::aCellCutShortIsReadWhole()
{
    // Three copies of the phrase joined by spaces.
    const QString longText =
        QStringList(3, "Impresora de cocina con un nombre muy largo").join(' ');
    // Its origin and its new value are both longer than their columns.
    const qint64 id = RecordedChange::make(
        host->db(), "importar", "--import /home/instalador/sitios/" + QString("x").repeated(60),
        {{"printer", "prnCod", 5}},
        {QString("UPDATE printer SET prnDes = '%1' WHERE prnCod = 5").arg(longText)});
    host->open();
    const auto *details = child<QLabel>("lblDetalle");
    // lblDetalle repeats the chosen row with its origin and field change in full, using the row's
    // columns 1 and 2.
    QCOMPARE(details->text(), QString("Cambio %1, %2, %3: --import /home/instalador/sitios/%4\n"
                                      "Impresora 5: Descripción: Epson TM-T88 → %5")
                                  .arg(id)
                                  .arg(column(1).constFirst(), column(2).constFirst(),
                                       QString("x").repeated(60), longText));
    type(Qt::Key_Down);
    // Down to third, and the label follows the new row.
    QVERIFY2(details->text().startsWith(QString("Cambio %1, ").arg(third)),
             qPrintable(details->text()));
}

QTEST_MAIN(TestHistoryPanel)
#include "tst_historypanel.moc"
