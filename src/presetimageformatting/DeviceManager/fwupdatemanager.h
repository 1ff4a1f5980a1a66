#ifndef FWUPDATEMANAGER_H
#define FWUPDATEMANAGER_H

#include <QByteArray>
#include <QObject>
#include <QString>

// Compares the device's firmware build with the one embedded in the application's resources
// (":/resources/vantelo.syx") and sends that file on request. It keeps no state: every
// operation reads the embedded file anew. Without the resource it stays inert.
class FWupdateManager : public QObject
{
    Q_OBJECT

public:
    explicit FWupdateManager(QObject *parent = nullptr);

    bool getEmbeddedData(QByteArray &data);
    bool getEmbeddedStatus(int &buildNum, bool &firmwareStatusIntact, QString &version);
    void sendFW();

Q_SIGNALS:
    // The bytes are valid only during the emission.
    void sigSysexTx(char *sysec, int len);
    void sigOpenFwDialog();
    void sigFirmwareGood();

public Q_SLOTS:
    void slotFirmwareStatus(int buildNum, bool firmwareStatusIntact, QString version);
    void slotUpdateFirmware();
};

#endif // FWUPDATEMANAGER_H
