/*
 * Declares the tests for the main window's connection panel, with widgets reached through
 * WindowFixture's child lookup by object name. The slots cover stored settings, server discovery,
 * connection tests, storing or refusing values, and stalled servers. Private helpers open the
 * window, read the server and catalogue fields and the status label, and query the con table
 * through systemDb.
 */
#pragma once

#include "CatalogueProbe.h"
#include "Controls.h"
#include "LockHolder.h"
#include "LoopWatch.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "SqlrResponder.h"
#include "StallServer.h"
#include "WindowFixture.h"
#include "catalogue/CatalogueConnection.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"
#include "terminal/TerminalCatalogue.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Object names of five buttons in the main window, one list shared by every test that includes
// this header.
inline const QStringList kNavigation{"PushButton1", "PushButton2", "PushButton3", "PushButton5",
                                     "bt_cajon"};

class TestConnectionPanel : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void showsStoredSettingsAndFoundServers();
    void noServerFoundIsSaidOnce();
    void connectionTest_data();
    void connectionTest();
    void refusedLoginKeepsThePanel_data();
    void refusedLoginKeepsThePanel();
    void confirmStoresUpperCasedValuesAndUnlocks();
    void confirmAccessStoresWithoutTest();
    void accessAsksBeforeEmptyingTheStoredNames_data();
    void accessAsksBeforeEmptyingTheStoredNames();
    void emptyFieldWithAReachableServer();
    void wrongSettingsAreRefused();
    void aMissingCatalogueKeepsTheProgram();
    void aMissingLookupDatabaseIsNamed();
    void unchangedSettingsKeepTheOpenConnection();
    void theUserNeverWaitsBehindBackgroundReads();
    void failedStoreKeepsThePanel_data();
    void failedStoreKeepsThePanel();
    void switchingTypesRestoresStoredValues();
    void fieldFocusRules();
    void pressOnDisabledTestButtonDoesNothing();
    void testButtonByKeyboard_data();
    void testButtonByKeyboard();
    void stalledServerKeepsTheWindowLive_data();
    void stalledServerKeepsTheWindowLive();
    void namesThatWouldRewriteTheConnectionAreRefused_data();
    void namesThatWouldRewriteTheConnectionAreRefused();

private:
    // server: the one con names, the stand-in's when empty.
    void open(const QStringList &discoverTargets = {}, int loginTimeoutSeconds = 5,
              const QString &server = {});
    // Looked up again on every call, so a test gets whatever widget carries that name at the time.
    QLineEdit *server() const { return child<QLineEdit>("txtServSQL"); }
    QLineEdit *catalogue() const { return child<QLineEdit>("txtCatalogo"); }
    // Reads the label's text at call time, so a test must call it after the panel has updated.
    QString status() const { return child<QLabel>("lbConeccion")->text(); }
    void choose(int position);
    // Every row of con, read fresh on each call through systemDb, which has to be open by then.
    Recordset con() const { return systemDb->query("SELECT * FROM con"); }
    bool unlocked() const;

    // Owned by the test class; con() dereferences it without a check.
    std::unique_ptr<Connection> systemDb;
};
