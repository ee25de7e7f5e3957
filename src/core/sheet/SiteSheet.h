#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the installation sheet shows, read from the site in one go: the
// drawing needs nothing else, and a test can look at it without a PDF.
struct SiteSheet
{
    // A setting as a panel shows it: its label and the value in its words.
    struct Field
    {
        QString caption;
        QString value;
    };

    // Where a finding of the report is marked on the picture.
    enum class Place { Site, Terminal, Port, Scale, Reader, CashLink };
    struct Mark
    {
        int number = 0;
        bool error = false;
        Place place = Place::Site;
        QString key;   // the terminal's or scale's code, the port's name
        QString where; // "pconfig, terminal 3"
        QString text;
    };

    struct Terminal
    {
        QString code;
        // The catalogue's name, "sin catálogo" when it did not answer.
        QString name;
        QString printer; // "Impresora 5 Epson TM-T20", "sin impresora"
        QString port;    // where it prints: "LPT1", "COM 2", "192.168.1.50"
        QString drawer;  // "cajón en la impresora", "cajón en COM 2"; empty without one
        std::optional<int> drawerCom;
        bool cashLink = false;
        QString cashPath;
        QList<Field> fields;
    };

    struct Printer
    {
        qint64 code = 0;
        QString description;
        QString type;
        QStringList terminals;
    };

    struct SerialDevice
    {
        QString code; // a scale's code; empty for the reader
        QString name; // "Báscula 1", "Lector de proximidad"
        std::optional<int> com;
        QList<Field> fields;
    };

    struct HistoryLine
    {
        QString number;
        QString when;
        QString who;
        QString what;
    };

    QString root;
    QString machine;
    QDateTime made;

    QList<Field> connection;
    bool catalogueAnswered = false;
    QList<Terminal> terminals;
    QList<Printer> printers;
    // Rows of the printer table that no terminal uses.
    qint64 otherPrinters = 0;
    QList<SerialDevice> scales;
    std::optional<SerialDevice> reader;
    QString cashFolder;
    bool keepsHistory = false;
    QList<HistoryLine> history;
    QList<Mark> marks;

    static inline const QString kNoCatalogue = QStringLiteral("sin catálogo");
    // How many change sets the sheet lists.
    static constexpr int kHistoryLines = 20;
};
