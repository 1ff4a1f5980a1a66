/*
 * Builds the form into an inner widget and links each control through one table, so connecting and
 * disconnecting use the same pairs. Each edit stores the value, marks the settings dirty and
 * resets a tick count on a 1 ms timer, which asks for a write once the count passes the delay; a
 * window close with a write pending asks at once. Recalling a preset cuts the links while it sets
 * the controls.
 */
#include "settings.h"
#include "ui_settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QSlider>
#include <QTimer>
#include <QtMath>

namespace {

// The write request comes on the tick that finds this many ticks since the last edit.
constexpr int writeDelayTicks = 500;
constexpr int tickMilliseconds = 1;
// A slider position is the sensitivity in hundredths.
constexpr double sensitivityPerPosition = 0.01;
constexpr double positionsPerSensitivity = 100.0;
constexpr int defaultSensitivityPosition = 100;

bool isClass(const QObject *object, const char *className)
{
    // Matches the exact class name only, so a subclass of QSlider or QCheckBox is skipped.
    return qstrcmp(object->metaObject()->className(), className) == 0;
}

// The slider position of a recalled sensitivity: rounded to the nearest position and held
// within the slider's range, so that no value can overflow the conversion to int.
int sensitivityPosition(const QVariant &entry, const QSlider *slider)
{
    double position = entry.toDouble() * positionsPerSensitivity;
    // Not a number comes only from a hand-edited text such as "nan": it counts as none.
    if (qIsNaN(position)) {
        position = 0.0;
    }
    // A stored 0.756 gives 75.6, rounded to 76; a missing entry reads as 0 and is held at the
    // slider's minimum when that is above 0.
    return qRound(qBound(double(slider->minimum()), position, double(slider->maximum())));
}

} // namespace

Settings::Settings(QWidget *parent)
    : QWidget(parent)
{
    settingsWidget = new QWidget(this);
    ui = new Ui_settingsForm;
    saveTimer = new QTimer(this);
    setObjectName(QStringLiteral("Settings"));
    connect(saveTimer, SIGNAL(timeout()), this, SLOT(slotSaveSettingsTimeout()));
    // Must come before the links are made: elementLinks() reads the form's widgets.
    ui->setupUi(settingsWidget);
    setGeometry(0, 0, 745, 220);
    slotConnectElements();
    // window() is taken now: with no parent yet, the tab watches only its own close.
    window()->installEventFilter(this);
}

Settings::~Settings()
{
    delete ui;
}

void Settings::slotConnectElements()
{
    for (const ElementLink &link : elementLinks()) {
        connect(link.sender, link.signal, this, link.slot);
    }
}

void Settings::slotDisconnectElements()
{
    for (const ElementLink &link : elementLinks()) {
        disconnect(link.sender, link.signal, this, link.slot);
    }
}

void Settings::slotValueChanged()
{
    if (!saveTimer->isActive()) {
        saveTimer->start(tickMilliseconds);
    }
    // Every edit restarts the count, so the write waits for a pause in editing.
    saveTimeoutCount = 0;

    QObject *source = sender();
    const QString name = source ? source->objectName() : QString();
    // A direct call has no sender; unnamed or qt_ named sources still mark the settings dirty.
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
        if (isClass(source, "QSlider")) {
            // Position 76 is stored as 0.76.
            Q_EMIT signalStoreValue(name, static_cast<QSlider *>(source)->value() * sensitivityPerPosition);
        } else if (isClass(source, "QCheckBox")) {
            auto *box = static_cast<QCheckBox *>(source);
            box->setText(box->isChecked() ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
            Q_EMIT signalStoreValue(name, box->isChecked() ? 1 : 0);
        }
    }
    Q_EMIT signalSettingsDirty();
}

void Settings::slotRecallPreset(QVariantMap preset, QVariantMap)
{
    // Setting the controls while linked would store each recalled value again and mark the
    // settings dirty.
    slotDisconnectElements();
    for (QWidget *widget : settingsWidget->findChildren<QWidget *>()) {
        const QVariant entry = preset.value(widget->objectName());
        if (isClass(widget, "QSlider")) {
            auto *slider = static_cast<QSlider *>(widget);
            slider->setValue(sensitivityPosition(entry, slider));
        } else if (isClass(widget, "QCheckBox")) {
            static_cast<QCheckBox *>(widget)->setChecked(entry.toBool());
        }
    }
    slotConnectElements();
}

void Settings::slotResetGlobalSensitivity()
{
    // Goes through slotValueChanged like an edit, but only if the slider was not already at 100.
    ui->globalSensitivity->setValue(defaultSensitivityPosition);
}

void Settings::slotResetSelectSensitivity()
{
    ui->selectSensitivity->setValue(defaultSensitivityPosition);
}

void Settings::slotSaveSettingsTimeout()
{
    // Checked before the increment: the tick that finds 500 writes, the 501st since the last edit.
    if (saveTimeoutCount++ >= writeDelayTicks) {
        requestWrite();
    }
}

bool Settings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && saveTimer->isActive()) {
        requestWrite();
    }
    return QWidget::eventFilter(watched, event);
}

QVector<Settings::ElementLink> Settings::elementLinks() const
{
    const char *valueChanged = SLOT(slotValueChanged());
    return {
        { ui->globalSensitivity, SIGNAL(valueChanged(int)), valueChanged },
        { ui->selectSensitivity, SIGNAL(valueChanged(int)), valueChanged },
        { ui->resetGlobal, SIGNAL(clicked()), SLOT(slotResetGlobalSensitivity()) },
        { ui->resetSelect, SIGNAL(clicked()), SLOT(slotResetSelectSensitivity()) },
        { ui->midiVolume, SIGNAL(toggled(bool)), valueChanged },
        { ui->velocityOverride, SIGNAL(toggled(bool)), valueChanged },
    };
}

void Settings::requestWrite()
{
    Q_EMIT signalWriteSettings();
    saveTimer->stop();
}
