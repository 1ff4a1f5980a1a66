#include "modlines.h"
#include "ui_modlines.h"

#include "selectallspinbox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>

namespace {

const QString offText = QStringLiteral("Off");
const QString ccText = QStringLiteral("CC");
const QString destinationField = QStringLiteral("destination");
const QString ccNumberField = QStringLiteral("cc_number");
const QString sourceAField = QStringLiteral("source_a");
const QString sourceBField = QStringLiteral("source_b");

// The menu widths of the width rule: a "CC" menu leaves room for the CC number beside it.
constexpr int ccMenuWidth = 70;
constexpr int wideMenuWidth = 120;

constexpr int rowWidth = 686;
constexpr int rowHeight = 26;
constexpr int rowX = 23;
constexpr int firstRowY = 235;
constexpr int rowSpacing = 36;

// The change signal through which an editing widget of the form reports, told by its class name;
// null for every other widget.
const char *changeSignal(const QWidget *widget)
{
    const QLatin1String className(widget->metaObject()->className());
    if (className == QLatin1String("SelectAllSpinBox")) {
        return SIGNAL(valueChanged(int));
    }
    if (className == QLatin1String("QDoubleSpinBox")) {
        return SIGNAL(valueChanged(double));
    }
    if (className == QLatin1String("QComboBox")) {
        return SIGNAL(currentIndexChanged(int));
    }
    return nullptr;
}

// Selects the item whose whole text equals the text; none matching leaves the menu blank.
void selectText(QComboBox *menu, const QString &text)
{
    menu->setCurrentIndex(menu->findText(text));
}

} // namespace

Modlines::Modlines(QWidget *parent, int index)
    : QWidget(parent)
    , modlineWidget(new QWidget(this))
    , modlineInstance(index)
    , sourceBEnabled(false)
    , sourceAEnabled(false)
    , ui(new Ui_modlineForm)
{
    setObjectName(QStringLiteral("modline%1").arg(index + 1));
    ui->setupUi(modlineWidget);
    setFixedSize(rowWidth, rowHeight);
    move(rowX, firstRowY + rowSpacing * index);

    if (isFirstRow()) {
        // The note-velocity line: its destination is fixed and it has no CC number.
        ui->destination->clear();
        ui->destination->addItem(QStringLiteral("Note"));
        ui->destination->setEnabled(false);
        ui->destination->setFixedWidth(wideMenuWidth);
        ui->cc_number->hide();
        ui->source_a->clear();
        ui->source_a->addItems({QStringLiteral("Velocity"), QStringLiteral("Velocity (Inverted)")});
        ui->source_b->clear();
        ui->source_b->addItems({offText, QStringLiteral("Velocity"), QStringLiteral("Velocity (Inverted)")});
    }
    ui->gain->installEventFilter(this);
}

bool Modlines::eventFilter(QObject *watched, QEvent *event)
{
    // Return reports the gain again even when nothing was typed, and a recalled gain beyond the
    // field's range or its two decimals would then be written over by the one it shows: while the
    // field shows its value as it was set, Return does nothing.
    if (watched == ui->gain && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QString shown = ui->gain->prefix() + ui->gain->textFromValue(ui->gain->value()) + ui->gain->suffix();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->gain->text() == shown) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Modlines::~Modlines()
{
    delete ui;
}

bool Modlines::isFirstRow() const
{
    return modlineInstance == 0;
}

QString Modlines::valueKey(const QString &field) const
{
    return QStringLiteral("modline%1_").arg(modlineInstance + 1) + field;
}

void Modlines::slotConnectElements()
{
    for (QWidget *widget : modlineWidget->findChildren<QWidget *>()) {
        if (const char *signal = changeSignal(widget)) {
            connect(widget, signal, this, SLOT(slotValueChanged()));
        }
    }
}

void Modlines::slotDisconnectElements()
{
    for (QWidget *widget : modlineWidget->findChildren<QWidget *>()) {
        if (const char *signal = changeSignal(widget)) {
            disconnect(widget, signal, this, SLOT(slotValueChanged()));
        }
    }
}

void Modlines::slotValueChanged()
{
    QObject *edited = sender();
    if (!edited) {
        Q_EMIT signalCheckSavedState();
        return;
    }
    const QString field = edited->objectName();
    const QLatin1String className(edited->metaObject()->className());
    QVariant value;
    if (className == QLatin1String("SelectAllSpinBox")) {
        value = qobject_cast<SelectAllSpinBox *>(edited)->value();
    } else if (className == QLatin1String("QDoubleSpinBox")) {
        value = qobject_cast<QDoubleSpinBox *>(edited)->value();
    } else if (className == QLatin1String("QComboBox")) {
        const QString text = qobject_cast<QComboBox *>(edited)->currentText();
        value = text;
        // These chains run before this row's own store: the tab and the other rows react first.
        if (field == destinationField) {
            applyWidthRule(text);
            Q_EMIT signalUpdateDestinationsOnChange(modlineInstance, text);
        } else if (isFirstRow() && field == sourceBField) {
            if (text == offText) {
                Q_EMIT signalSourceBOff();
            } else {
                Q_EMIT signalSourceBOn(-1);
            }
        }
    }

    Q_EMIT signalStoreValue(valueKey(field), value, -1);
    // A preset may hold a CC number outside 0 to 127 (the default -1); once "CC" is chosen the
    // number the field shows is what the device must get.
    if (field == destinationField && value.toString() == ccText) {
        Q_EMIT signalStoreValue(valueKey(ccNumberField), ui->cc_number->value(), -1);
    }
    if ((field == sourceAField || field == sourceBField) && value.toString() != offText) {
        Q_EMIT signalModlineEnabled(valueKey(field));
    }
    Q_EMIT signalCheckSavedState();
}

void Modlines::slotRecallPreset(QVariantMap preset, QVariantMap)
{
    slotDisconnectElements();
    ui->cc_number->setValue(preset.value(valueKey(ccNumberField)).toInt());
    selectText(ui->source_a, preset.value(valueKey(sourceAField)).toString());
    selectText(ui->source_b, preset.value(valueKey(sourceBField)).toString());

    // Row 1 tells the other rows and the tab whether voice B is on. An empty map is no preset
    // (the first start-up recall, an empty store): nothing to announce.
    if (isFirstRow() && !preset.isEmpty()) {
        sourceBEnabled = ui->source_b->currentText() != offText;
        if (sourceBEnabled) {
            Q_EMIT signalSourceBOn(-1);
        } else {
            Q_EMIT signalSourceBOff();
        }
    }

    ui->gain->setValue(preset.value(valueKey(QStringLiteral("gain"))).toDouble());
    ui->offset->setValue(preset.value(valueKey(QStringLiteral("offset"))).toInt());
    selectText(ui->table, preset.value(valueKey(QStringLiteral("table"))).toString());
    ui->min->setValue(preset.value(valueKey(QStringLiteral("min"))).toInt());
    ui->max->setValue(preset.value(valueKey(QStringLiteral("max"))).toInt());
    slotConnectElements();
}

void Modlines::slotRecallDestinations(QStringList destMenuList, QString recallText)
{
    slotDisconnectElements();
    ui->destination->clear();
    ui->destination->addItems(destMenuList);
    selectText(ui->destination, recallText);
    applyWidthRule(ui->destination->currentText());
    slotConnectElements();

    // A current sender means the rebuild runs inside this row's own destination change (a user's
    // choice or a removal); a recall or another row's change never picks sources.
    if (sender()) {
        applyAutomaticSourceRules();
    }
    applySourceEnabling();
}

void Modlines::applyWidthRule(const QString &destination)
{
    const bool isCC = destination == ccText;
    ui->destination->setFixedWidth(isCC ? ccMenuWidth : wideMenuWidth);
    ui->cc_number->setEnabled(isCC);
}

void Modlines::applyAutomaticSourceRules()
{
    const QString destination = ui->destination->currentText();
    const bool bothSourcesOff = ui->source_a->currentText() == offText && ui->source_b->currentText() == offText;
    if (destination == QLatin1String("Bend") && bothSourcesOff) {
        ui->source_a->setCurrentText(QStringLiteral("Tilt"));
    } else if (destination == offText) {
        ui->source_a->setCurrentText(offText);
        ui->source_b->setCurrentText(offText);
    } else if (bothSourcesOff) {
        ui->source_a->setCurrentText(QStringLiteral("Pressure"));
    }
}

void Modlines::applySourceEnabling()
{
    if (ui->destination->currentText() != offText) {
        ui->source_a->setEnabled(true);
        sourceAEnabled = true;
        if (sourceBEnabled) {
            ui->source_b->setEnabled(true);
        }
        return;
    }
    ui->source_a->setCurrentText(offText);
    ui->source_a->setEnabled(false);
    sourceAEnabled = false;
    ui->source_b->setCurrentText(offText);
    ui->source_b->setEnabled(false);
}

void Modlines::slotHideModline(int num, int index)
{
    // Only the bottom row being removed acts, and rows 1 and 2 are never removed.
    if (num - 1 != modlineInstance || modlineInstance < 2) {
        return;
    }
    ui->destination->setCurrentIndex(index);
    Q_EMIT signalStoreValue(valueKey(destinationField), ui->destination->currentText(), -1);
    Q_EMIT signalCheckSavedState();
}

void Modlines::slotDisableSourceB()
{
    ui->source_b->setCurrentText(offText);
    if (!isFirstRow()) {
        sourceBEnabled = false;
        ui->source_b->setEnabled(false);
    }
}

void Modlines::slotEnableSourceB(int)
{
    if (isFirstRow()) {
        // Only a voice B channel set on the tab turns row 1's source on; its own report does not.
        const QObject *from = sender();
        if (from && from->objectName() == QLatin1String("midiTab") && ui->source_b->currentText() == offText) {
            ui->source_b->setCurrentText(QStringLiteral("Velocity"));
        }
        return;
    }
    sourceBEnabled = true;
    if (sourceAEnabled) {
        ui->source_b->setEnabled(true);
    }
}
