/*
 * Declares the terminal panel's test class and the message texts and list entries its tests
 * compare against. The class reaches the working window through WindowFixture, which it inherits
 * privately. Its slots follow QtTest's rules: initTestCase runs once, init and cleanup run around
 * every test, and each slot ending in _data supplies the rows for the test of the same name. The
 * helpers type into and read controls by object name, and read or add rows of the system database.
 */
#pragma once

#include "CatalogueProbe.h"
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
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

// Message texts the panel shows, compared whole against what the recording message path keeps.
inline const QString kRange = "Rango válido para el código de TPV: 1..9";
inline const QString kNotRegistered = "El TPV no está registrado";
inline const QString kInvalidPrinter = "Código de impresora no válido";
inline const QString kMissing = "Faltan datos!!!";
inline const QString kNoPort = "Introducir un nombre de puerto";

// The profile entries the panel is expected to list, compared text for text with their spacing.
inline const QStringList kProfiles{"0   Ninguno",   "1  Cocina", "2  Barra y cocina",
                                   "12 Pastelería", "5  Sala",   "123Banquetes",
                                   "1234 Eventos",  "7  ",       "2002ª planta"};

// The terminal panel in the working window; its tests are in two files.
class TestTerminalPanel : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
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
    // Typed lookups of the window's controls by object name, shorthand for the fixture's child<T>.
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }
    QComboBox *list(const QString &name) const { return child<QComboBox>(name); }
    void enter(const QString &name, const QString &text);
    void addRow(const QVariantMap &columns);
    QVariantMap storedRow(const QString &terminal) const;
    int rowCount() const;
    // Terminal 3 loaded with no row, printer 1 and port LPT1 confirmed and a
    // language chosen: ready to save.
    void fillNewTerminal();
    void answerHelpWindow(std::function<void(QAbstractItemView *)> answer);

    // The tests' own connection to the system database, kept apart from the window's session.
    std::unique_ptr<Connection> systemDb;
};
