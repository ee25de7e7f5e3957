/*
 * Declares the data-access test slots and two helpers their bodies share. createOddCatalogue makes
 * sure a PostgreSQL database named kOddCatalogue exists, so tests can check how that name travels
 * through connection strings. conditionOf turns a thrown DbError into its DbCondition, so a test
 * can compare the condition of a failing call.
 */
#pragma once

#include "LockHolder.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "db/ErrorMapper.h"
#include "db/OdbcDriver.h"
#include "db/PreparedStatement.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTcpServer>
#include <QTest>

// A catalogue whose name holds what the connection-string grammar uses.
inline const QString kOddCatalogue = QStringLiteral("A B{x}=y");

inline void createOddCatalogue(const SiteFixture &site)
{
    const auto admin = Connection::open(
        ConnectionStrings::catalogue(SiteFixture::standInServer(), SiteFixture::standInCatalogue()),
        site.options());
    // The lookup binds the name, and the database is created only when no row comes back, so
    // calling this from several tests leaves it in place rather than failing. CREATE DATABASE
    // cannot take a bound name, so the name is pasted inside double quotes.
    if (admin->query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {kOddCatalogue})
            .atEnd())
        admin->execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(kOddCatalogue));
}

// Only DbError is caught; any other exception passes through to the caller.
inline DbCondition conditionOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        return error.condition();
    }
    // qFatal ends the whole test run when the action returns normally, so this never returns a
    // condition for a call that succeeded.
    qFatal("expected a DbError");
}

class TestDataAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectionStrings_data();
    void connectionStrings();
    void odbcStrings_data();
    void odbcStrings();
    void providerStringCarriesNamesWhole_data();
    void providerStringCarriesNamesWhole();
    void odbcNamesPerDriver_data();
    void odbcNamesPerDriver();
    void refusedNamesNeverReachTheNetwork_data();
    void refusedNamesNeverReachTheNetwork();
    void namesReachTheConfiguredServerOrAreRefused_data();
    void namesReachTheConfiguredServerOrAreRefused();
    void errorNumbers();
    void driveRootMatchesWithoutCase();
    void missingJetFileIsUnreachableAndNeverCreated();
    void fileThatIsNotADatabaseIsUnreachable_data();
    void fileThatIsNotADatabaseIsUnreachable();
    void driverRecordsMapToConditions_data();
    void driverRecordsMapToConditions();
    void jetErrorsMapToConditions();
    void valuesAreBoundNotPasted();
    void transactionRollsBackUnlessCommitted();
    void lockedFileIsLockedNotUnreachable();
    void preparedStatementReadsRows_data();
    void preparedStatementReadsRows();
    void nullsAndTextReadAsSuch();
    void sqlServerThroughOdbc();
    void sqlServerFailuresMapToConditions_data();
    void sqlServerFailuresMapToConditions();
};
