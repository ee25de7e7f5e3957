/*
 * For each of the three keyed panels, walk() seeds the generator, opens the window and a second
 * connection, builds that panel's model from its PanelWay, and loads the model's db from the real
 * table. On every step it queues the same four random answers on the recording message path and
 * the model, lets step() act on the widgets and call the matching model method, waits for the
 * catalogue, then compares questions, stored rows, code and fields. stored() and fieldsOnScreen()
 * render the database and the widgets in the form the model keeps, so a plain equality decides
 * each check. otherWriter() writes through the second connection and mirrors the write in the
 * model's db.
 */
#include "CatalogueProbe.h"
#include "Controls.h"
#include "EditWalkModels.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// A seeded random walk of user actions through the real window, one keyed
// panel at a time, against a small model of the edit rules: after every step
// the system database, the code on screen, the fields and the questions asked
// must be what the model says. TPV_WALK_SEED replays a walk, TPV_WALK_STEPS
// sets its length; a failure prints the seed and the steps taken.
class TestEditWalk : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void walk_data();
    void walk();

private:
    // Shorthand for the named line edit; the walk reads the code and most fields through it.
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }
    // Returns 0 to n-1 from the seeded generator; every random choice goes through here, so one
    // seed replays the same walk.
    int pick(int n) { return int(random.bounded(n)); }

    // One step: its name in the log, done on the widgets and on the model.
    QString step(const QString &panel, const PanelWay &way, PanelModel &model);
    // Changes, deletes or inserts a row as another program would, and records the same write in
    // model.db.
    void otherWriter(const QString &panel, PanelModel &model, QString &name);
    void edit(const QString &panel, PanelModel &model, QString &name);
    void closeHelpWindow();
    void reopen(const PanelWay &way);
    // The panel's table keyed by code, each row turned into the field strings the model keeps.
    QMap<QString, Fields> stored(const QString &panel) const;
    QString keyOnScreen(const PanelWay &way) const { return field(way.keyField)->text(); }
    // The panel's editable widgets as field strings, in the same order as the model's fields.
    Fields fieldsOnScreen(const QString &panel) const;

    // Seeded once per walk in walk().
    QRandomGenerator random;
    std::unique_ptr<Connection> other;
};

void TestEditWalk::initTestCase()
{
    REQUIRE_STAND_IN();
    // Escape closes the window in the walk; it is shown again, the program goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    // Thousands of steps: what the window logs would drown the walk's own report.
    QLoggingCategory::setFilterRules(QStringLiteral("tpv.*.info=false"));
}

void TestEditWalk::walk_data()
{
    QTest::addColumn<QString>("panel");
    QTest::newRow("printers") << "printers";
    QTest::newRow("terminals") << "terminals";
    QTest::newRow("scale") << "scale";
}

// QMap::insert replaces an earlier entry with the same key, so a code stored on several rows keeps
// the one read last in rowid order.
QMap<QString, Fields> TestEditWalk::stored(const QString &panel) const
{
    QMap<QString, Fields> rows;
    if (panel == "printers") {
        for (Recordset r = other->query("SELECT prnCod, prnDes, prnTipo FROM printer "
                                        "ORDER BY rowid");
             !r.atEnd(); r.next())
            rows.insert(r.value("prnCod").toString(),
                        {r.value("prnDes").toString(), r.value("prnTipo").toString()});
    } else if (panel == "terminals") {
        // All columns are read so the kTerminalUnseen ones can be joined with '|' into one extra
        // field, e.g. two unseen columns "a" and "b" give "a|b".
        for (Recordset r = other->query("SELECT * FROM pconfig ORDER BY rowid"); !r.atEnd();
             r.next()) {
            QStringList unseen;
            for (const QString &column : kTerminalUnseen)
                unseen << r.value(column).toString();
            rows.insert(r.value("pconfTpv").toString(),
                        {r.value("pconfCod").toString(), r.value("pconfPuerto").toString(),
                         r.value("pconfidioma").toString(), unseen.join('|')});
        }
    } else {
        // The port becomes "COM n" and the parity goes through kParity, so the stored values
        // compare equal to the combo box texts.
        for (Recordset r = other->query("SELECT BasCod, BasCom, BasVel, BasBd, BasPar, BasStop "
                                        "FROM bascula ORDER BY rowid");
             !r.atEnd(); r.next())
            rows.insert(r.value("BasCod").toString(),
                        {"COM " + r.value("BasCom").toString(), r.value("BasVel").toString(),
                         r.value("BasBd").toString(), kParity.value(r.value("BasPar").toString()),
                         r.value("BasStop").toString()});
    }
    return rows;
}

Fields TestEditWalk::fieldsOnScreen(const QString &panel) const
{
    // The printer type and the terminal language are compared as combo indices written as numbers.
    if (panel == "printers")
        return {field("txtDes")->text(),
                QString::number(child<QComboBox>("cmbTipo")->currentIndex())};
    if (panel == "terminals")
        return {field("txtCodImp")->text(), field("txtNomPuerto")->text(),
                QString::number(child<QComboBox>("cmbIdioma")->currentIndex())};
    Fields lists;
    for (const QString &name : kScaleLists)
        lists << child<QComboBox>(name)->currentText();
    return lists;
}

// If F1 opens a modal dialog, its event loop blocks the key click that opened it; the zero timer
// fires inside that loop and rejects the dialog, as Escape would. It must therefore be set up
// before the F1 click.
void TestEditWalk::closeHelpWindow()
{
    QTimer::singleShot(0, qApp, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

// Escape may have hidden the window; it is shown again and active before the panel's button is
// pressed.
void TestEditWalk::reopen(const PanelWay &way)
{
    if (!window->isVisible()) {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    child<QPushButton>(way.navigation)->click();
}

// Picks one field and a value from a small set that includes empty, sets the widget and the same
// index of model.fields, and names the step for the log.
void TestEditWalk::edit(const QString &panel, PanelModel &model, QString &name)
{
    if (panel == "printers") {
        if (pick(2) == 0) {
            const QString text = QStringList{"", "A", "B", "Star"}[pick(4)];
            field("txtDes")->setText(text);
            model.fields[0] = text;
            name = "describe '" + text + "'";
        } else {
            const int type = pick(3);
            child<QComboBox>("cmbTipo")->setCurrentIndex(type);
            model.fields[1] = QString::number(type);
            name = QStringLiteral("type %1").arg(type);
        }
    } else if (panel == "terminals") {
        switch (pick(3)) {
        case 0: {
            const QString code = QStringList{"", "3", "5"}[pick(3)];
            field("txtCodImp")->setText(code);
            model.fields[0] = code;
            name = "printer '" + code + "'";
            break;
        }
        case 1: {
            const QString port = QStringList{"", "LPT1", "COM2"}[pick(3)];
            field("txtNomPuerto")->setText(port);
            model.fields[1] = port;
            name = "port '" + port + "'";
            break;
        }
        default: {
            const int language = pick(4);
            child<QComboBox>("cmbIdioma")->setCurrentIndex(language);
            model.fields[2] = QString::number(language);
            name = QStringLiteral("language %1").arg(language);
        }
        }
    } else {
        // which 0 and 1 set every list to line A or line B; 2 changes only the speed. line is
        // filled in every case but used only below 2.
        const int which = pick(3);
        const Fields line = which == 0 ? kScaleA : kScaleB;
        if (which < 2) {
            for (int i = 0; i < kScaleLists.size(); ++i)
                child<QComboBox>(kScaleLists[i])->setCurrentText(line[i]);
            model.fields = line;
        } else {
            child<QComboBox>("cmbVel")->setCurrentText("4800");
            model.fields[1] = "4800";
        }
        name = QStringList{"line A", "line B", "speed 4800"}[which];
    }
}

// Needs model.db to hold what is stored, since it chooses existing codes and free codes from it.
void TestEditWalk::otherWriter(const QString &panel, PanelModel &model, QString &name)
{
    const QStringList keys = model.db.keys();
    const QString table = panel == "printers"    ? "printer"
                          : panel == "terminals" ? "pconfig"
                                                 : "bascula";
    const QString column = panel == "printers"    ? "prnCod"
                           : panel == "terminals" ? "pconfTpv"
                                                  : "BasCod";
    // With rows present, half the steps touch an existing code, and of those half delete it and
    // half change one field.
    if (!keys.isEmpty() && pick(2) == 0) {
        const QString victim = keys[pick(int(keys.size()))];
        if (pick(2) == 0) {
            other->execute("DELETE FROM " + table + " WHERE " + column + " = ?", {victim});
            model.db.remove(victim);
            name = "other deletes " + victim;
            return;
        }
        if (panel == "printers") {
            other->execute("UPDATE printer SET prnDes = 'Suya' WHERE prnCod = ?", {victim});
            // The model copies the write: description for printers, port for terminals, speed for
            // the scale.
            model.db[victim][0] = "Suya";
        } else if (panel == "terminals") {
            other->execute("UPDATE pconfig SET pconfPuerto = 'SUYO' WHERE pconfTpv = ?", {victim});
            model.db[victim][1] = "SUYO";
        } else {
            other->execute("UPDATE bascula SET BasVel = 110 WHERE BasCod = ?", {victim});
            model.db[victim][1] = "110";
        }
        name = "other changes " + victim;
        return;
    }
    QString code;
    // Inserts the first candidate code not yet in the model, e.g. printers 3 and 5 stored gives
    // 40; with all three present nothing happens.
    for (const QString &candidate : panel == "printers"    ? QStringList{"3", "5", "40"}
                                    : panel == "terminals" ? QStringList{"1", "2", "3"}
                                                           : QStringList{"7", "8", "9"}) {
        if (!model.db.contains(candidate)) {
            code = candidate;
            break;
        }
    }
    if (code.isEmpty()) {
        name = "other does nothing";
        return;
    }
    if (panel == "printers") {
        other->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (?, 'Suya', '2')",
                       {code});
        model.db[code] = {"Suya", "2"};
    } else if (panel == "terminals") {
        other->execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, "
                       "pconfidioma) VALUES (?, 5, 'SUYO', '0', '3')",
                       {code});
        // kUnseenByOther is what the model keeps as the unseen field for a row inserted this way.
        model.db[code] = {"5", "SUYO", "3", TerminalModel::kUnseenByOther};
    } else {
        other->execute("INSERT INTO bascula (BasCod, BasCom, BasVel, BasBd, BasPar, BasStop) "
                       "VALUES (?, 1, 9600, 7, 'p', 2)",
                       {code});
        model.db[code] = kScaleB;
    }
    name = "other adds " + code;
}

// One of 16 draws picks the action: 2 type a code, 3 Enter or Tab, 1 click the code, 4 edit, 1 F1,
// 1 leave, 1 Escape, 2 save or delete, and draw 11 alone reaches the other writer.
QString TestEditWalk::step(const QString &panel, const PanelWay &way, PanelModel &model)
{
    QLineEdit *key = field(way.keyField);
    QString name;
    switch (pick(16)) {
    case 0:
    case 1: {
        // way.keys holds empty and a repeated code, so clearing the code and typing a known one
        // come up more often.
        const QString code = way.keys[pick(int(way.keys.size()))];
        key->setFocus();
        key->selectAll();
        // Cleared and typed with key events so the panel reacts as it would to a user.
        QTest::keyClick(key, Qt::Key_Backspace);
        QTest::keyClicks(key, code);
        model.key = code;
        return "type '" + code + "'";
    }
    case 2:
    case 3:
    case 12: {
        const bool tab = pick(2) == 0;
        key->setFocus();
        QTest::keyClick(key, tab ? Qt::Key_Tab : Qt::Key_Return);
        model.lookUp();
        return tab ? "Tab" : "Enter";
    }
    case 4:
        QTest::mouseClick(key, Qt::LeftButton);
        model.clickCode();
        return "click the code";
    case 5:
    case 6:
    case 13:
    case 14:
        edit(panel, model, name);
        return name;
    case 7:
        if (panel == "printers") {
            closeHelpWindow();
            const bool inCode = pick(2) == 0;
            // F1 in the code and then Escape leaves the code empty in the model; F1 in the
            // description changes nothing the model keeps.
            QTest::keyClick(field(inCode ? "txtCod" : "txtDes"), Qt::Key_F1);
            if (inCode)
                model.key.clear();
            return inCode ? "F1 in the code, Escape" : "F1 in the description, Escape";
        }
        if (panel == "terminals") {
            closeHelpWindow();
            QTest::keyClick(field("txtCodImp"), Qt::Key_F1);
            model.fields[0].clear();
            return "F1 in the printer, Escape";
        }
        // The scale has no help field, so draw 7 becomes an edit.
        edit(panel, model, name);
        return name;
    case 8: {
        const bool own = pick(2) == 0;
        // Either the panel's own button or PushButton5; when frameProxi shows after the latter,
        // the panel was left and the walk returns to it.
        child<QPushButton>(own ? way.navigation : "PushButton5")->click();
        model.leave();
        if (!own && child("frameProxi")->isVisible())
            reopen(way);
        return own ? "reopen" : "away and back";
    }
    case 9: {
        // Escape may close the whole window; the model treats it as leaving and the window is
        // shown again.
        QTest::keyClick(field(way.escapeField), Qt::Key_Escape);
        model.leave();
        if (!window->isVisible())
            reopen(way);
        return QStringLiteral("Escape in ") + way.escapeField;
    }
    case 10:
    case 15: {
        const bool save = pick(2) == 0;
        auto *button = child<QPushButton>(save ? "cmdGuardar" : "cmdEliminar");
        // A disabled button is logged without touching the model, so the window and the model must
        // both stay as they were.
        if (!button->isEnabled())
            return save ? "Guardar (disabled)" : "Eliminar (disabled)";
        button->click();
        if (save)
            model.save();
        else
            model.remove();
        return save ? "Guardar" : "Eliminar";
    }
    default:
        otherWriter(panel, model, name);
        return name;
    }
}

void TestEditWalk::walk()
{
    QFETCH(QString, panel);
    // Per panel: navigation button, code field, field that takes Escape, codes to type, and the
    // factory for its model.
    const std::map<QString, PanelWay> ways{
        {"printers",
         {"PushButton1",
          "txtCod",
          "txtDes",
          {"3", "5", "40", "", "5"},
          [] { return std::make_unique<PrinterModel>(); }}},
        {"terminals",
         {"PushButton2",
          "txtCodTPV",
          "txtCodTPV",
          {"1", "2", "3", "4", "", "3"},
          [] { return std::make_unique<TerminalModel>(); }}},
        {"scale",
         {"PushButton3",
          "txtCodBas",
          "txtCodBas",
          {"7", "8", "9", ""},
          [] { return std::make_unique<ScaleModel>(); }}},
    };
    const PanelWay &way = ways.at(panel);
    // A set TPV_WALK_SEED replays a logged walk; otherwise a fresh seed is drawn and printed on
    // failure.
    const quint32 seed = qEnvironmentVariableIsSet("TPV_WALK_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TPV_WALK_SEED"))
                             : QRandomGenerator::global()->generate();
    const int steps = qEnvironmentVariableIsSet("TPV_WALK_STEPS")
                          ? qEnvironmentVariableIntValue("TPV_WALK_STEPS")
                          : 3000;
    random.seed(seed);

    QVERIFY(openWindow());
    other = site->openSystem();
    // The printer table starts empty; only the terminals walk puts back printers 3 and 5, the
    // printer codes its edits type.
    other->execute("DELETE FROM printer");
    if (panel == "terminals")
        other->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES "
                       "(3, 'Star serie 3', '0'), (5, 'Star serie 5', '1')");

    std::unique_ptr<PanelModel> model = way.model();
    // db is read before the panel opens; the model is reset only after the catalogue lookup has
    // settled the screen.
    model->db = stored(panel);
    child<QPushButton>(way.navigation)->click();
    QVERIFY(waitForCatalogue(window->session()));
    model->reset();

    QStringList taken;
    int questions = 0;
    int writes = 0;
    const auto fail = [&](const QString &what) {
        qWarning().noquote() << "walk of" << panel << "seed" << seed << "(TPV_WALK_SEED=" << seed
                             << ") failed at step" << taken.size() << ":" << what;
        for (int i = 0; i < taken.size(); ++i)
            qWarning().noquote() << "  " << i + 1 << taken[i];
    };
    for (int i = 0; i < steps; ++i) {
        // Four answers, each 0 to 2, enough for up to four questions in one step; the window and
        // the model get the same list so both use the same answer for each question.
        QList<Answer> answers;
        for (int a = 0; a < 4; ++a)
            answers << Answer(pick(3));
        messages->answers = answers;
        messages->asked.clear();
        model->answers = answers;
        model->asked.clear();
        // A db change in a step whose name does not start with "other" counts as a write by the
        // window.
        const QMap<QString, Fields> dbBefore = model->db;
        const QString did = step(panel, way, *model);
        QVERIFY(waitForCatalogue(window->session()));
        // Each question asked is logged with its answer, found by index in the Sí, No, Cancelar
        // order of the enum values.
        taken << did + (messages->asked.isEmpty()
                            ? QString()
                            : QStringLiteral(" [answers %1]").arg([&] {
                                  QStringList said;
                                  for (qsizetype n = 0; n < messages->asked.size(); ++n)
                                      said << QStringList{"Sí", "No", "Cancelar"}[int(answers[n])];
                                  return said.join(',');
                              }()));
        questions += int(model->asked.size());
        if (model->db != dbBefore && !taken.last().startsWith("other"))
            ++writes;
        // On a mismatch it logs both values through fail and returns false; the || chain below
        // stops at the first mismatch, so one difference is reported per failure.
        const auto expect = [&](auto actual, auto wanted, const char *what) {
            if (actual == wanted)
                return true;
            fail(QStringLiteral("%1: %2, the model says %3")
                     .arg(what, QDebug::toString(actual), QDebug::toString(wanted)));
            return false;
        };
        if (!expect(messages->asked.size(), model->asked.size(), "questions") ||
            !expect(
                [&] {
                    QStringList texts;
                    for (const auto &question : messages->asked)
                        texts << question.text;
                    return texts;
                }(),
                model->asked, "questions asked") ||
            !expect(stored(panel), model->db, "stored") ||
            !expect(keyOnScreen(way), model->key, "code on screen") ||
            !expect(fieldsOnScreen(panel), model->fields, "fields on screen"))
            QFAIL("the window and the model differ; the steps are above");
    }
    // Totals of the walk, so a passing run still shows how many questions and window writes it
    // exercised.
    qInfo().noquote() << panel << steps << "steps, seed" << seed << ":" << questions << "questions,"
                      << writes << "writes by the window";
    // The second connection is dropped before the window fixture closes.
    other.reset();
    closeWindow();
}

QTEST_MAIN(TestEditWalk)
#include "tst_editwalk.moc"
