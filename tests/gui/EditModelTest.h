#pragma once

#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "HelpAnswer.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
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

inline const QString kUnsaved = "Hay cambios sin guardar. ¿Desea guardarlos?";

inline const QStringList kPrinterColumns{"prnCod", "prnDes", "prnTipo"};
inline const QStringList kTerminalColumns{"pconfTpv", "pconfCod", "pconfPuerto", "pconfidioma"};
inline const QStringList kScaleColumns{"BasCod", "BasCom", "BasVel"};
inline const QStringList kReaderColumns{"Puerto", "Velocidad", "BitsDatos", "Paridad",
                                        "BitsParada"};
inline const QStringList kScaleLists{"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"};
inline const QStringList kReaderLists{"cbCOM", "cbVel", "cbNBits", "cbParidad", "cbBitsPar"};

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

// A stored setting is never replaced by fields that belong to another record
// or that the user never saw: each road that did so once, in the window.
class TestEditModel : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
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
    void editsBeforeTheCodeOfAStoredRecordAreAsked_data();
    void editsBeforeTheCodeOfAStoredRecordAreAsked();
    void clickInTheCodeKeepsEditsBeforeIt_data();
    void clickInTheCodeKeepsEditsBeforeIt();

private:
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
    // On an empty panel, edits before any code is confirmed (the printer
    // panel's description needs a code typed, not confirmed: 9).
    void editBeforeCode(const QString &panel);
    // Whether the panel shows what editBeforeCode() typed.
    bool showsEditsBeforeCode(const QString &panel) const;
    void choose(const QStringList &lists, const QStringList &texts)
    {
        for (qsizetype i = 0; i < lists.size(); ++i)
            child<QComboBox>(lists[i])->setCurrentText(texts[i]);
    }

    // Another program writing the same system database.
    std::unique_ptr<Connection> other;
};
