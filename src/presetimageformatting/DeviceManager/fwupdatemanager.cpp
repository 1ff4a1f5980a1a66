/*
 * Reads the firmware file from the application's resources, decodes its build number with
 * SysexData and compares it with the build the device reports; on request the file's bytes are
 * sent through sigSysexTx.
 */
#include "fwupdatemanager.h"

#include "sysexdata.h"

#include <QDebug>
#include <QFile>

namespace {

const QString embeddedFirmwarePath = QStringLiteral(":/resources/vantelo.syx");

} // namespace

FWupdateManager::FWupdateManager(QObject *parent)
    : QObject(parent)
{
}

bool FWupdateManager::getEmbeddedData(QByteArray &data)
{
    QFile file(embeddedFirmwarePath);
    // A missing resource returns false without a log line; only a failed open is logged.
    if (!file.exists()) {
        return false;
    }
    // A file that is there but cannot be read is no firmware either.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "FWupdateManager: cannot open" << embeddedFirmwarePath << file.errorString();
        return false;
    }
    data = file.readAll();
    return true;
}

bool FWupdateManager::getEmbeddedStatus(int &buildNum, bool &firmwareStatusIntact, QString &version)
{
    QByteArray data;
    if (!getEmbeddedData(data)) {
        return false;
    }
    SysexData decoder(data);
    decoder.process();
    return decoder.firmwareStatus(buildNum, firmwareStatusIntact, version);
}

void FWupdateManager::sendFW()
{
    QByteArray data;
    if (getEmbeddedData(data)) {
        Q_EMIT sigSysexTx(data.data(), data.size());
    }
}

void FWupdateManager::slotFirmwareStatus(int buildNum, bool firmwareStatusIntact, QString version)
{
    qDebug("FWupdateManager buildNum[%d] status[%s], version[%s]", buildNum, firmwareStatusIntact ? "Good" : "Bad",
           version.toLatin1().constData());
    int embeddedBuild = 0;
    bool embeddedIntact = false;
    QString embeddedVersion;
    // Without a decodable embedded file, neither signal is emitted.
    if (!getEmbeddedStatus(embeddedBuild, embeddedIntact, embeddedVersion)) {
        return;
    }
    // Only the build numbers are compared; the device's intact flag and the version strings do not
    // change the outcome.
    if (buildNum == embeddedBuild) {
        Q_EMIT sigFirmwareGood();
    } else {
        Q_EMIT sigOpenFwDialog();
    }
}

void FWupdateManager::slotUpdateFirmware()
{
    sendFW();
}
