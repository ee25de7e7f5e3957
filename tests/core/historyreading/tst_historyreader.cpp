/*
 * Reads back change history from the system database. Each test starts from a fresh site built by
 * SiteFixture, with the changes, entries and batches tables created. It inserts change sets and
 * their entries with raw SQL, then reads them back through HistoryReader, HistoryListModel,
 * HistoryText and RowJson, or through the built program run with --history. addChangeSet and
 * addEntry write rows of tpvconfig_cambios and tpvconfig_historial, and ids lists the change set
 * ids a filter returns, in the reader's order. SQLite's trace hook counts the statements run,
 * which bounds the cost of paging.
 */
#include "SiteFixture.h"
#include "db/Connection.h"
#include "history/HistoryTables.h"
#include "history/RowJson.h"
#include "historyreading/HistoryCommands.h"
#include "historyreading/HistoryListModel.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"

#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <QTimeZone>
#include <sqlite3.h>

// The history read back, as the panel and --history show it, on a history
// written as the tables are defined: what the writer leaves is all the
// reader may rest on.
class TestHistoryReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readsNewestFirstAPageAtATime();
    void filters_data();
    void filters();
    void findsWhatThePanelsShow_data();
    void findsWhatThePanelsShow();
    void summaries_data();
    void summaries();
    void valuesInThePanelsWords_data();
    void valuesInThePanelsWords();
    void historyCommandPrintsOneLinePerField();
    void historyCommandSaysWhenNothingMatches_data();
    void historyCommandSaysWhenNothingMatches();
    void textsReadBackAsWritten_data();
    void textsReadBackAsWritten();
    void historyCommandOnSitesWithoutOne();
    void historyCommandSpeaksThePanelsWords();

private:
    qint64 addChangeSet(const QString &when, const QVariant &user, const QString &origin);
    void addEntry(qint64 changeSet, const QString &table, const QString &key,
                  const QVariant &before, const QVariant &after, bool repeated = false);
    QList<qint64> ids(const HistoryFilter &filter);

    // Rebuilt for each test in init and released in cleanup, the connection before the fixture it
    // was opened from.
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

// qputenv changes the whole process environment, so the programs started later through QProcess
// inherit TZ as well.
void TestHistoryReader::initTestCase()
{
    // The times shown are local; the expectations are in UTC.
    qputenv("TZ", "UTC");
}

void TestHistoryReader::init()
{
    // The system database is new for every test, so change set ids start at 1 each time; the tests
    // expect the newest id to equal the number of change sets added.
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    db = site->openSystem();
    HistoryTables::create(*db, HistoryTables::changes);
    HistoryTables::create(*db, HistoryTables::entries);
    HistoryTables::create(*db, HistoryTables::batches);
}

void TestHistoryReader::cleanup()
{
    // The connection is reset first so that it is closed before the fixture that made it is
    // destroyed.
    db.reset();
    site.reset();
}

// Inserts one change set of type panel and reads its id back as the largest id in the table, the
// row just added when ids grow. With a null user the machine column is null too; otherwise it is
// caja1, which the output then shows as user@caja1.
qint64 TestHistoryReader::addChangeSet(const QString &when, const QVariant &user,
                                       const QString &origin)
{
    db->execute("INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen) "
                "VALUES (?, ?, ?, 'panel', ?)",
                {when, user, user.isNull() ? QVariant() : QVariant("caja1"), origin});
    return db->query("SELECT MAX(id) AS id FROM tpvconfig_cambios").value("id").toLongLong();
}

// Adds one entry under changeSet. before and after are row JSON or NULL: the cases read a NULL
// before as an insert and a NULL after as a delete. repeated is stored as 1 or NULL, never 0.
void TestHistoryReader::addEntry(qint64 changeSet, const QString &table, const QString &key,
                                 const QVariant &before, const QVariant &after, bool repeated)
{
    db->execute("INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, despues, repetida) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {changeSet, table, key, before, after, repeated ? QVariant(1) : QVariant()});
}

// Takes only the first page of up to 100 change sets; no test here adds more than five.
QList<qint64> TestHistoryReader::ids(const HistoryFilter &filter)
{
    QList<qint64> found;
    for (const ChangeSetEntry &entry : HistoryReader(*db).page(filter, 0, 100))
        found << entry.id;
    return found;
}

void TestHistoryReader::readsNewestFirstAPageAtATime()
{
    // Two full pages and fifty more. Change set i holds one insert of printer i, so the list needs
    // at least two fetches past the first page.
    const int count = HistoryListModel::kPage * 2 + 50;
    // The inserts run in one transaction, and tracing starts only after commit, so none of them
    // are counted.
    db->beginTransaction();
    for (int i = 1; i <= count; ++i)
        addEntry(addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Impresoras: Guardar"), "printer",
                 QString::number(i), QVariant(), QString("{\"prnCod\":%1}").arg(i));
    db->commit();

    // Statements run, counted as SQLite starts them: a page costs the same
    // few whatever the number of change sets on it.
    int statements = 0;
    // SQLITE_TRACE_STMT calls back as each statement starts. The lambda captures nothing, so it
    // converts to the C function pointer SQLite needs, and it reaches the local counter through
    // the context pointer &statements.
    sqlite3_trace_v2(
        db->sqliteHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void *counted, void *, void *) {
            ++*static_cast<int *>(counted);
            return 0;
        },
        &statements);

    HistoryListModel model(*db);
    model.setFilter({});
    QCOMPARE(model.rowCount(), HistoryListModel::kPage);
    // Newest first: row 0 is the last change set added, whose id is count because ids began at 1.
    QCOMPARE(model.entry(0).id, count);
    QCOMPARE(model.data(model.index(0, HistoryListModel::SummaryColumn)).toString(),
             QString("Impresora %1: alta").arg(count));
    const int firstPage = statements;
    // Setting the filter and reading the first page may take at most eight statements.
    QVERIFY2(firstPage <= 8, qPrintable(QString::number(firstPage)));
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), count);
    // statements is cumulative here, so the whole list may cost at most three times the first
    // page. For example, if the first page took 6 statements, the whole list may take 18.
    QVERIFY2(statements <= 3 * firstPage, qPrintable(QString::number(statements)));
    // A row's summary is read with its page's, once, when the row is shown.
    statements = 0;
    // Rows count-1 down to count-3 hold ids 1, 2 and 3. They all lie on the last, 50-row page, so
    // their three summaries cost a single statement.
    for (int row = count - 1; row >= count - 3; --row)
        QCOMPARE(model.data(model.index(row, HistoryListModel::SummaryColumn)).toString(),
                 QString("Impresora %1: alta").arg(count - row));
    QCOMPARE(statements, 1);
    // Ids fall by exactly one per row across every page boundary, from count at row 0 to 1 at the
    // last row.
    for (int row = 0; row < count; ++row)
        QCOMPARE(model.entry(row).id, count - row);

    // The whole history, as --history prints it, in one statement.
    statements = 0;
    QList<ChangeSetEntry> whole;
    // walk passes the change sets in the same newest-first order, so the last one is id 1 with its
    // single printer change.
    HistoryReader(*db).walk({}, [&](const ChangeSetEntry &entry) { whole << entry; });
    QCOMPARE(whole.size(), count);
    QCOMPARE(whole.constFirst().id, count);
    QCOMPARE(whole.constLast().changes.size(), 1);
    QCOMPARE(statements, 1);
    // The hook is removed before returning because its context points at a local that is about to
    // go out of scope.
    sqlite3_trace_v2(db->sqliteHandle(), 0, nullptr, nullptr);
}

void TestHistoryReader::filters_data()
{
    // The rows are written in filters(). Change sets 1 and 3 touch printer 5, set 2 touches
    // printer 50, set 3 also touches terminal 3, and set 4 changes the one-row proximidad table
    // with no user.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("everything") << "" << QVariant() << ""
                                << ""
                                << "" << QList<qint64>{4, 3, 2, 1};
    // Key 5 leaves out set 2 and key 50 leaves out sets 1 and 3, so a key is matched whole, not as
    // part of a longer key.
    QTest::newRow("one printer") << "printer" << QVariant("5") << ""
                                 << ""
                                 << "" << QList<qint64>{3, 1};
    QTest::newRow("another printer") << "printer" << QVariant("50") << ""
                                     << ""
                                     << "" << QList<qint64>{2};
    QTest::newRow("a table") << "printer" << QVariant() << ""
                             << ""
                             << "" << QList<qint64>{3, 2, 1};
    // proximidad rows are stored with an empty key, so an empty key names that single row.
    QTest::newRow("a table of one row") << "proximidad" << QVariant("") << ""
                                        << ""
                                        << "" << QList<qint64>{4};
    // terminal matches the origin Terminal: Guardar of set 3, so case is ignored.
    QTest::newRow("origin") << "" << QVariant() << "terminal"
                            << ""
                            << "" << QList<qint64>{3};
    // The text matches the user as shown together with the machine, luis@caja1.
    QTest::newRow("user") << "" << QVariant() << "luis@caja"
                          << ""
                          << "" << QList<qint64>{2};
    QTest::newRow("a value") << "" << QVariant() << "TM-T88"
                             << ""
                             << "" << QList<qint64>{3};
    // Typed text that contains % still finds set 2, whose description is al 50%.
    QTest::newRow("a wildcard as typed") << "" << QVariant() << "50%"
                                         << ""
                                         << "" << QList<qint64>{2};
    // Código impresora is the caption shown for pconfCod, which set 3 changes on terminal 3.
    QTest::newRow("a caption") << "" << QVariant() << "Código impresora"
                               << ""
                               << "" << QList<qint64>{3};
    // serie is the list word for printer type 1, inserted in sets 1 and 2. Set 3 also holds
    // prnTipo 1, but it is the same before and after, so only changed fields are searched.
    QTest::newRow("a list's entry") << "" << QVariant() << "serie"
                                    << ""
                                    << "" << QList<qint64>{2, 1};
    QTest::newRow("a record's name") << "" << QVariant() << "tpv 3"
                                     << ""
                                     << "" << QList<qint64>{3};
    // since is that day's midnight in UTC, so set 3, written exactly at midnight, is included.
    QTest::newRow("since a day") << "" << QVariant() << ""
                                 << "2026-12-03"
                                 << "" << QList<qint64>{4, 3};
    // until becomes the next day's midnight and is exclusive. Set 2 at 23:59:59.999 falls inside,
    // and set 3 at the following midnight does not.
    QTest::newRow("until a day, whole") << "" << QVariant() << ""
                                        << ""
                                        << "2026-12-02" << QList<qint64>{2, 1};
    QTest::newRow("one day") << "" << QVariant() << ""
                             << "2026-12-03"
                             << "2026-12-03" << QList<qint64>{3};
    // Printer 5, text Epson and since 2026-12-02 are applied together, and only set 3 passes all
    // of them.
    QTest::newRow("all at once") << "printer" << QVariant("5") << "Epson"
                                 << "2026-12-02"
                                 << "" << QList<qint64>{3};
}

void TestHistoryReader::filters()
{
    QFETCH(QString, table);
    QFETCH(QVariant, key);
    QFETCH(QString, text);
    QFETCH(QString, since);
    QFETCH(QString, until);
    QFETCH(QList<qint64>, expected);
    // Four change sets, ids 1 to 4 in insertion order; the third holds two entries, terminal 3
    // first and then printer 5.
    addEntry(addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Impresoras: Guardar"), "printer", "5",
             QVariant(), R"({"prnCod":5,"prnDes":"Epson","prnTipo":"1"})");
    addEntry(addChangeSet("2026-12-02T23:59:59.999Z", "luis", "Impresoras: Guardar"), "printer",
             "50", QVariant(), R"({"prnCod":50,"prnDes":"al 50%","prnTipo":"1"})");
    const qint64 third = addChangeSet("2026-12-03T00:00:00.000Z", "ana", "Terminal: Guardar");
    addEntry(third, "pconfig", "3", R"({"pconfTpv":"3","pconfCod":1})",
             R"({"pconfTpv":"3","pconfCod":5})");
    addEntry(third, "printer", "5", R"({"prnCod":5,"prnDes":"Epson","prnTipo":"1"})",
             R"({"prnCod":5,"prnDes":"Epson TM-T88","prnTipo":"1"})");
    // A null user stands for a change made outside the program, and addChangeSet then stores no
    // machine either.
    addEntry(addChangeSet("2026-12-04T08:00:00.000Z", QVariant(), "cambiado fuera del programa"),
             "proximidad", "", R"({"Puerto":2})", R"({"Puerto":3})");

    HistoryFilter filter;
    filter.table = table;
    if (key.isValid())
        filter.key = key.toString();
    filter.text = text;
    if (!since.isEmpty())
        filter.since = QDate::fromString(since, Qt::ISODate).startOfDay(QTimeZone::utc());
    if (!until.isEmpty())
        filter.until =
            QDate::fromString(until, Qt::ISODate).addDays(1).startOfDay(QTimeZone::utc());
    QCOMPARE(ids(filter), expected);
    // The record the filter names comes first in what the list shows.
    if (filter.key && expected.contains(3)) {
        const QList<ChangeSetEntry> page = HistoryReader(*db).page(filter, 4, 1);
        QCOMPARE(page.constFirst().changes.constFirst().record, (RecordRef{table, *filter.key}));
    }
}

void TestHistoryReader::findsWhatThePanelsShow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("expected");
    // Set 1 shows the caption Cajon, so the search ignores accents as well as case.
    QTest::newRow("a caption, accents aside") << "Cajón" << QList<qint64>{1};
    QTest::newRow("a caption, case aside") << "IMPRIMIR LOGO" << QList<qint64>{1};
    QTest::newRow("a list's entry") << "Conectado puerto serie" << QList<qint64>{1};
    // → Sí is the logo check box going from 0 to -1, in the panel's words.
    QTest::newRow("a check box's word") << "→ Sí" << QList<qint64>{1};
    QTest::newRow("a parity's word") << "ninguno" << QList<qint64>{2};
    // The old value with its word, the arrow and the new value are matched as one run of text,
    // with case ignored.
    QTest::newRow("a value beside its word") << "n (ninguno) → p (par)" << QList<qint64>{2};
    // COM 2 is the word shown for port value 2 of the scale.
    QTest::newRow("a port") << "COM 2" << QList<qint64>{2};
    QTest::newRow("a short word") << "paridad" << QList<qint64>{2};
    // Stored field names and the raw JSON are not searched, only the text the panels show.
    QTest::newRow("a stored name is not shown") << "pconfCajon" << QList<qint64>{};
    QTest::newRow("nor the stored row") << "\"BasPar\"" << QList<qint64>{};
    // Set 2's entry is marked repeated, so its record name carries (fila repetida), and that text
    // can be found.
    QTest::newRow("a repeated row's name") << "Báscula 1 (fila repetida)" << QList<qint64>{2};
    QTest::newRow("the first row's name") << "TPV 3:" << QList<qint64>{1};
    // Set 1's entry is not marked repeated, so TPV 3 is never followed by (fila there.
    QTest::newRow("only a repeated row is so named") << "TPV 3 (fila" << QList<qint64>{};
}

void TestHistoryReader::findsWhatThePanelsShow()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, expected);
    // Set 1 changes the drawer and the logo of terminal 3; set 2 changes port and parity of scale
    // 1 and is stored as a repeated row.
    addEntry(addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Terminal: Guardar"), "pconfig", "3",
             R"({"pconfTpv":"3","pconfCajon":"1","pconflogo":0})",
             R"({"pconfTpv":"3","pconfCajon":"2","pconflogo":-1})");
    addEntry(addChangeSet("2026-12-02T10:00:00.000Z", "ana", "Báscula: Guardar"), "bascula", "1",
             R"({"BasCod":1,"BasCom":1,"BasPar":"n"})", R"({"BasCod":1,"BasCom":2,"BasPar":"p"})",
             true);
    HistoryFilter filter;
    filter.text = text;
    QCOMPARE(ids(filter), expected);
}

void TestHistoryReader::valuesInThePanelsWords_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("fields");
    // Port and parity take their list words in brackets after the raw value; speed has no list and
    // is shown bare.
    QTest::newRow("serial lists") << "bascula"
                                  << R"({"BasCom":1,"BasPar":"n","BasVel":9600})"
                                  << R"({"BasCom":2,"BasPar":"p","BasVel":19200})"
                                  << QStringList{"Puerto: 1 (COM 1) → 2 (COM 2)",
                                                 "Paridad: n (Ninguno) → p (Par)",
                                                 "Velocidad: 9600 → 19200"};
    // Language 9 has no list word, so only the raw value is shown after the arrow.
    QTest::newRow("coded lists") << "pconfig"
                                 << R"({"pconfCajon":"1","pconfidioma":"0"})"
                                 << R"({"pconfCajon":"2","pconfidioma":"9"})"
                                 << QStringList{"Cajon: 1 (1 - Conectado impresora) → "
                                                "2 (2 - Conectado puerto serie)",
                                                "Idioma Ticket: 0 (0 - Castellano) → 9"};
    // A check box shows No or Sí. A value other than 0 or -1, like 1, keeps its raw value with the
    // word in brackets. Text "0" facing a number 0 is put in «» to tell the JSON types apart.
    QTest::newRow("check boxes") << "pconfig"
                                 << R"({"pconflogo":0,"Proximidad":1,"Enviosp":0})"
                                 << R"({"pconflogo":-1,"Proximidad":0,"Enviosp":"0"})"
                                 << QStringList{"Imprimir Logo: No → Sí",
                                                "Gestión por Control de proximidad: 1 (Sí) → No",
                                                "Enviosp (sin uso): No → «0» (No)"};
    // The same 1 as a number and as text: the text side is quoted in «», and both sides get the
    // list word.
    QTest::newRow("a kind apart") << "printer"
                                  << R"({"prnTipo":1})"
                                  << R"({"prnTipo":"1"})"
                                  << QStringList{"Tipo: 1 (1 - Serie) → «1» (1 - Serie)"};
}

void TestHistoryReader::valuesInThePanelsWords()
{
    QFETCH(QString, table);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, fields);
    // The record change is built straight from parsed JSON, with no database, under key 1.
    const RecordChange change{{table, "1"}, RowJson::parse(before), RowJson::parse(after)};
    QStringList shown;
    for (const FieldChange &field : change.fields())
        shown << HistoryText::field(change, field);
    QCOMPARE(shown, fields);
}

void TestHistoryReader::textsReadBackAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("plain") << "Epson TM-T20";
    QTest::newRow("a quote") << "Epson \"cocina\"";
    // A trailing backslash has to survive writing without taking the closing quote with it.
    QTest::newRow("a backslash at the end") << "C:\\CASH\\";
    QTest::newRow("controls") << "a\u0001b\tc\n";
    QTest::newRow("accents") << "Cafetería ñ €";
    // A text that is only a quote, so the very first character written is an escape.
    QTest::newRow("an escape first") << "\"";
}

void TestHistoryReader::textsReadBackAsWritten()
{
    QFETCH(QString, text);
    StoredRow row;
    row.append("prnDes", text);
    const std::optional<StoredRow> back = RowJson::parse(RowJson::write(row));
    QVERIFY(back);
    QCOMPARE(*back, row);
    // The same, read with the names of the rows before it.
    RowJson::Names names;
    // Two rounds, so the second parse runs with a Names already filled in by the first.
    for (int again = 0; again < 2; ++again)
        QCOMPARE(RowJson::parse(RowJson::write(row), &names), std::optional(row));
    // Never a null text for an empty one: it would be bound as NULL.
    QVERIFY(!back->value("prnDes").toString().isNull());
}

void TestHistoryReader::summaries_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // records counts the change set's entries: the one under test plus records - 1 printer
    // inserts.
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("fields");
    // As the undo names the change: a record added or removed in one line.
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one field") << "pconfig"
                               << "3"
                               << R"({"pconfTpv":"3","pconfPuerto":"LPT1"})"
                               << R"({"pconfTpv":"3","pconfPuerto":"LPT2"})" << 1
                               << "TPV 3: puerto LPT1 → LPT2"
                               << QStringList{"Nombre del puerto: LPT1 → LPT2"}
                               << QStringList{"TPV 3: Nombre del puerto: LPT1 → LPT2"};
    // Sides with different JSON types are kept apart: 9600 against 9600.0, 8 against «8», and null
    // shown as (nulo). Four fields changed, the summary names two and ends with y 2 campos más.
    QTest::newRow("kinds kept apart")
        << "bascula"
        << "1"
        << R"({"BasVel":9600,"BasBd":8,"BasPar":"N","BasStop":null})"
        << R"({"BasVel":9600.0,"BasBd":"8","BasPar":"","BasStop":1})" << 1
        << "Báscula 1: velocidad 9600 → 9600.0, bits 8 → «8» y 2 campos más"
        << QStringList{"Velocidad: 9600 → 9600.0", "N. Bits: 8 → «8»", "Paridad: N (Ninguno) → «»",
                       "N. Bits parada: (nulo) → 1"}
        << QStringList{"Báscula 1: Velocidad: 9600 → 9600.0", "Báscula 1: N. Bits: 8 → «8»",
                       "Báscula 1: Paridad: N (Ninguno) → «»",
                       "Báscula 1: N. Bits parada: (nulo) → 1"};
    // With no before, the entry is an insert, summarised as alta. The other two of its three
    // records are counted as y 2 registros más, and its line folds every field in without arrows.
    QTest::newRow("an insert among others")
        << "printer"
        << "5"
        << ""
        << R"({"prnCod":5,"prnDes":"Epson"})" << 3 << "Impresora 5: alta; y 2 registros más"
        << QStringList{"Código: — → 5", "Descripción: — → Epson"}
        << QStringList{"Impresora 5: alta (Código: 5; Descripción: Epson)"};
    // A delete of the Cashconnect row with an empty key, shown as baja under the name Cash with no
    // key.
    QTest::newRow("a delete") << "Cashconnect"
                              << ""
                              << R"({"Rutafichero":"C:\\CASH"})"
                              << "" << 1 << "Cash: baja"
                              << QStringList{"Ruta del Fichero de enlace: C:\\CASH → —"}
                              << QStringList{"Cash: baja (Ruta del Fichero de enlace: C:\\CASH)"};
    // Control characters in the key and in values are printed as \x escapes, the newline as \x0a.
    QTest::newRow("control characters escaped")
        << "printer"
        << "5\u001b"
        << R"({"prnDes":"Epson"})"
        << R"({"prnDes":"Epson\u001b[2J\n"})" << 1
        << "Impresora 5\\x1b: descripción Epson → «Epson\\x1b[2J\\x0a»"
        << QStringList{"Descripción: Epson → «Epson\\x1b[2J\\x0a»"}
        << QStringList{"Impresora 5\\x1b: Descripción: Epson → «Epson\\x1b[2J\\x0a»"};
    // A field with no caption is shown under its stored name, nueva.
    QTest::newRow("a column of its own")
        << "con"
        << ""
        << R"({"ConTipo":0})"
        << R"({"ConTipo":0,"nueva":"x"})" << 1 << "Conexión: nueva — → x"
        << QStringList{"nueva: — → x"} << QStringList{"Conexión: nueva: — → x"};
    // before is cut-off JSON, so the entry is not readable: no fields are listed, and both the
    // summary and the one line say (entrada dañada).
    QTest::newRow("a damaged entry") << "printer"
                                     << "5"
                                     << R"({"prnDes":)"
                                     << "" << 1 << "Impresora 5: (entrada dañada)" << QStringList{}
                                     << QStringList{"Impresora 5: (entrada dañada)"};
    // An insert whose new row holds a null still lists that field, shown as (nulo).
    QTest::newRow("a terminal added")
        << "pconfig"
        << "3"
        << ""
        << R"({"pconfTpv":"3","pconfCod":5,"pconfCajon":null})" << 1 << "TPV 3: alta"
        << QStringList{"Codigo TPV: — → 3", "Código impresora: — → 5", "Cajon: — → (nulo)"}
        << QStringList{"TPV 3: alta (Codigo TPV: 3; Código impresora: 5; Cajon: (nulo))"};
}

void TestHistoryReader::summaries()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, records);
    QFETCH(QString, summary);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, lines);
    const qint64 id = addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Impresoras: Guardar");
    // Empty data strings become NULL, so an empty before or after means no row on that side.
    addEntry(id, table, key, before.isEmpty() ? QVariant() : before,
             after.isEmpty() ? QVariant() : after);
    // Pads the change set up to records entries with printer inserts keyed 101, 102 and so on.
    for (int i = 1; i < records; ++i)
        addEntry(id, "printer", QString::number(100 + i), QVariant(), R"({"prnCod":1})");

    HistoryReader reader(*db);
    // This is the only change set, so a one-item page from the start holds it.
    const ChangeSetEntry entry = reader.page({}, 0, 1).constFirst();
    QCOMPARE(entry.recordCount, records);
    QCOMPARE(HistoryText::summary(entry), summary);
    // The test expects the entry under test, written before the padding, to come first.
    const RecordChange change = reader.changesOf(id).constFirst();
    QStringList shown;
    for (const FieldChange &field : change.fields())
        shown << HistoryText::field(change, field);
    // Fields are compared only when the entry could be read; otherwise none are expected.
    QCOMPARE(shown, change.readable ? fields : QStringList{});
    QCOMPARE(HistoryText::lines(change), lines);
}

void TestHistoryReader::historyCommandPrintsOneLinePerField()
{
    // Set 1 inserts printer 5; set 2, made outside the program, changes terminal 3 and printer 5.
    const qint64 first = addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Impresoras: Guardar");
    addEntry(first, "printer", "5", QVariant(), R"({"prnCod":5,"prnDes":"Epson"})");
    const qint64 second =
        addChangeSet("2026-12-02T10:00:00.000Z", QVariant(), "cambiado fuera del programa");
    addEntry(second, "pconfig", "3", R"({"pconfTpv":"3","pconfPuerto":"LPT1"})",
             R"({"pconfTpv":"3","pconfPuerto":"LPT2"})");
    addEntry(second, "printer", "5", R"({"prnCod":5,"prnDes":"Epson"})",
             R"({"prnCod":5,"prnDes":"Star\u0007"})");
    // The closing line printed after every listing; here the oldest change set left is 1.
    const QString bound = "El historial guarda los 20.000 cambios más recientes o los del último "
                          "año, lo que sean más; el más antiguo que queda es el 1, del "
                          "2026-12-01 10:00:00.";

    QProcess program;
    // Runs the built program as a separate process against the fixture's root, and reads its
    // output only after it exits.
    program.start(TPVCONFIG_BINARY, {"--root", site->root(), "--history"});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    // One line per changed field, newest set first. Each line gives id, time, user@machine or
    // (desconocido), origin and the field. The output ends with a newline, hence the trailing
    // empty item.
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).split('\n'),
             (QStringList{"2  2026-12-02 10:00:00  (desconocido)  cambiado fuera del programa  "
                          "TPV 3: Nombre del puerto: LPT1 → LPT2",
                          "2  2026-12-02 10:00:00  (desconocido)  cambiado fuera del programa  "
                          "Impresora 5: Descripción: Epson → Star\\x07",
                          "1  2026-12-01 10:00:00  ana@caja1  Impresoras: Guardar  "
                          "Impresora 5: Código: — → 5",
                          "1  2026-12-01 10:00:00  ana@caja1  Impresoras: Guardar  "
                          "Impresora 5: Descripción: — → Epson",
                          bound, ""}));

    // The table in --record is given in capitals and combined with --since, which leaves only set
    // 2's terminal change.
    program.start(TPVCONFIG_BINARY, {"--root", site->root(), "--history", "--record", "PCONFIG:3",
                                     "--since", "2026-12-02"});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).split('\n'),
             (QStringList{"2  2026-12-02 10:00:00  (desconocido)  cambiado fuera del programa  "
                          "TPV 3: Nombre del puerto: LPT1 → LPT2",
                          bound, ""}));

    // A date with month 13 makes the program exit with code 2 and print nothing on standard
    // output.
    program.start(TPVCONFIG_BINARY, {"--root", site->root(), "--history", "--since", "2026-13-01"});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 2);
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void TestHistoryReader::historyCommandSaysWhenNothingMatches_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("said");
    // --record takes table:key or a bare table, and the message names the record in the panel's
    // words.
    QTest::newRow("a record never changed") << "printer:abc"
                                            << ""
                                            << "Ningún cambio de Impresora abc.";
    QTest::newRow("a table never changed") << "bascula"
                                           << ""
                                           << "Ningún cambio de Báscula.";
    // proximidad: with an empty key names the one-row table, and the message gives no key.
    QTest::newRow("a table of one row") << "proximidad:"
                                        << ""
                                        << "Ningún cambio de Proximidad.";
    // The only change set is from 2026-12-01, so nothing falls on or after 2026-12-02.
    QTest::newRow("nothing since") << ""
                                   << "2026-12-02"
                                   << "Ningún cambio desde el 2026-12-02.";
    QTest::newRow("a record, nothing since") << "printer:5"
                                             << "2026-12-02"
                                             << "Ningún cambio de Impresora 5 desde el 2026-12-02.";
}

void TestHistoryReader::historyCommandSaysWhenNothingMatches()
{
    QFETCH(QString, record);
    QFETCH(QString, since);
    QFETCH(QString, said);
    addEntry(addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Impresoras: Guardar"), "printer", "5",
             QVariant(), R"({"prnCod":5,"prnDes":"Epson"})");
    QStringList arguments{"--root", site->root(), "--history"};
    if (!record.isEmpty())
        arguments << "--record" << record;
    if (!since.isEmpty())
        arguments << "--since" << since;
    QProcess program;
    program.start(TPVCONFIG_BINARY, arguments);
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split('\n');
    // The message, the closing line about what the history keeps, and the empty item after the
    // final newline.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.constFirst(), said);
    QVERIFY2(lines.at(1).startsWith("El historial guarda"), qPrintable(lines.at(1)));
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void TestHistoryReader::historyCommandOnSitesWithoutOne()
{
    // Without the entries table the site has no history; print says so on out and returns 0.
    db->execute("DROP TABLE tpvconfig_historial");
    QString printed;
    QString said;
    QTextStream out(&printed);
    QTextStream err(&said);
    QCOMPARE(HistoryCommands::print(site->options(), {}, out, err), 0);
    QCOMPARE(printed, "Este sitio no tiene historial de cambios todavía.\n");

    // The system database cannot be opened under a root that does not exist, so print returns 2.
    // said must still be empty from the first call for startsWith to hold.
    PlatformOptions nowhere = site->options();
    nowhere.driveRoot = site->root() + "/no-existe";
    QCOMPARE(HistoryCommands::print(nowhere, {}, out, err), 2);
    QVERIFY2(said.startsWith("tpvconfig: no se puede abrir la base de datos del sistema"),
             qPrintable(said));
}

void TestHistoryReader::historyCommandSpeaksThePanelsWords()
{
    // Only port and parity differ between the two rows, so they are the first two lines printed.
    addEntry(addChangeSet("2026-12-01T10:00:00.000Z", "ana", "Báscula: Guardar"), "bascula", "4",
             R"({"BasCod":4,"BasCom":1,"BasVel":9600,"BasBd":8,"BasPar":"n","BasStop":1})",
             R"({"BasCod":4,"BasCom":3,"BasVel":9600,"BasBd":8,"BasPar":"p","BasStop":1})");
    QString printed;
    QString said;
    QTextStream out(&printed);
    QTextStream err(&said);
    QCOMPARE(HistoryCommands::print(site->options(), {}, out, err), 0);
    // Each line repeats id, time, user@machine, origin and record name before the field.
    const QString head = "1  2026-12-01 10:00:00  ana@caja1  Báscula: Guardar  Báscula 4: ";
    QCOMPARE(printed.split('\n').first(2), (QStringList{head + "Puerto: 1 (COM 1) → 3 (COM 3)",
                                                        head + "Paridad: n (Ninguno) → p (Par)"}));
}

QTEST_GUILESS_MAIN(TestHistoryReader)
#include "tst_historyreader.moc"
