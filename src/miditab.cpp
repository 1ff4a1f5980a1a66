/*
 * Builds the MIDI settings tab: voice A and B spin boxes, note-mode and key-safety radio groups,
 * and the modline rows. Each user edit goes out as signalStoreValue with a settings name and
 * value, then signalCheckSavedState. Preset recall detaches those edit links while it sets the
 * widgets, so recalled values are not stored back. The voice B channel and modline 1 keep each
 * other in step through the source-B signals. The menus of modlines 2 onward are rebuilt from
 * modlineDestinations whenever one changes. The count of shown rows sets the tab's height and
 * where the add and delete buttons sit.
 */
#include "miditab.h"
#include "ui_miditab.h"

#include "modlines.h"
#include "selectallspinbox.h"

#include <QDebug>
#include <QKeyEvent>
#include <QRadioButton>

namespace {

// Both the first entry of every destination menu and the value that marks a modline source as
// unused.
const QString offText = QStringLiteral("Off");
// A mode button's object name is this prefix plus the mode, and only the mode is stored:
// noteModeLegato stores "Legato".
const QString noteModePrefix = QStringLiteral("noteMode");
const QString keySafetyPrefix = QStringLiteral("keySafety");

// These set the first geometry only; slotWindowHeight later fixes the height from the number of
// rows shown.
constexpr int tabWidth = 745;
constexpr int tabHeight = 540;
// The tab's height without rows, and the room each shown row takes.
constexpr int baseHeight = 324;
constexpr int rowSpacing = 36;
// Buttons sit at 242 + 36 × rows: with three rows they are at y 350 and the tab is 324 + 108 = 432
// high.
constexpr int buttonsBaseY = 242;
constexpr int buttonSize = 22;
constexpr int addButtonX = 23;
constexpr int deleteButtonX = 51;
// Rows up to this one never hide, and deleting never takes the count below it.
constexpr int minModlinesShowing = 2;

// Modlines 2 to 6 may each take a destination only as often as the device image has slots for it.
struct DestinationLimit
{
    QString text;
    int maxRows;
};
const DestinationLimit destinationLimits[] = {
    {QStringLiteral("Bend"), 1},
    {QStringLiteral("CC"), 2},
    {QStringLiteral("Channel Pressure"), 1},
    {QStringLiteral("Poly Aftertouch"), 1},
};

// What an integer field emptied by the user falls back to; its range lifts it where needed.
int emptyFieldDefault(const QString &fieldName)
{
    // Matching is by substring of the object name, so voice_b_channel gives 0 and
    // voice_a_bend_range gives 2. Any other field, such as a bank, gets -1, which QSpinBox clamps
    // up to its minimum.
    if (fieldName.contains(QLatin1String("channel")) || fieldName.contains(QLatin1String("transpose"))
        || fieldName.contains(QLatin1String("offset"))) {
        return 0;
    }
    if (fieldName.contains(QLatin1String("bend_range"))) {
        return 2;
    }
    return -1;
}

// Checks the group's button named prefix + mode; an unknown mode leaves the group as it is.
void checkModeButton(const QButtonGroup &group, const QString &prefix, const QString &mode)
{
    // Names must match in full, so mode "Toggle" checks noteModeToggle. QButtonGroup is exclusive
    // by default, so checking one button unchecks the others.
    for (QAbstractButton *button : group.buttons()) {
        if (button->objectName() == prefix + mode) {
            button->setChecked(true);
        }
    }
}

} // namespace

MidiTab::MidiTab(QWidget *parent)
    : QWidget(parent)
    , midiTabWidget(new QWidget(this))
    , ui(new Ui_midiTabForm)
{
    // The form is built on the inner widget, not on the tab. That widget and the rows are Qt
    // children, so the destructor deletes only ui.
    ui->setupUi(midiTabWidget);
    setGeometry(0, 0, tabWidth, tabHeight);
    setObjectName(QStringLiteral("midiTab"));
    for (int i = 0; i < numModlines; ++i) {
        // Array slot i holds modline i + 1.
        modlineRows[i] = new Modlines(midiTabWidget, i);
        modlineRows[i]->slotConnectElements();
    }

    connect(ui->addmodline, SIGNAL(clicked()), this, SLOT(slotAddOrSubtractModlines()));
    connect(ui->deletemodline, SIGNAL(clicked()), this, SLOT(slotAddOrSubtractModlines()));
    connectModlineRows();

    keySafetyGroup.addButton(ui->keySafetyMultiKey, 0);
    keySafetyGroup.addButton(ui->keySafetySingleKey, 1);
    noteModeGroup.addButton(ui->noteModeHold, 0);
    noteModeGroup.addButton(ui->noteModeLegato, 1);
    noteModeGroup.addButton(ui->noteModeToggle, 2);
    noteModeGroup.addButton(ui->noteModeNormal, 3);

    // findChildren searches recursively, so spin boxes of this class inside the modline rows get
    // the empty-field filter too.
    for (SelectAllSpinBox *field : findChildren<SelectAllSpinBox *>()) {
        field->installEventFilter(this);
    }
}

MidiTab::~MidiTab()
{
    delete ui;
}

// The voice B links: a source-B signal of the tab reaches the six rows in row order; one of
// modline 1 reaches the six rows (modline 1 included) and then the tab.
void MidiTab::connectModlineRows()
{
    Modlines *firstRow = modlineRows[0];
    for (Modlines *row : modlineRows) {
        connect(firstRow, SIGNAL(signalSourceBOff()), row, SLOT(slotDisableSourceB()));
        connect(firstRow, SIGNAL(signalSourceBOn(int)), row, SLOT(slotEnableSourceB(int)));
        connect(this, SIGNAL(signalSourceBOn(int)), row, SLOT(slotEnableSourceB(int)));
        connect(this, SIGNAL(signalSourceBOff()), row, SLOT(slotDisableSourceB()));
    }
    connect(firstRow, SIGNAL(signalSourceBOff()), this, SLOT(slotDisableSourceB()));
    connect(firstRow, SIGNAL(signalSourceBOn(int)), this, SLOT(slotEnableSourceB(int)));
    // Slot 0, modline 1, is left out: only modlines 2 onward share the limited destinations.
    for (int i = 1; i < numModlines; ++i) {
        connect(modlineRows[i], SIGNAL(signalUpdateDestinationsOnChange(int, QString)), this,
                SLOT(slotChangeDestMenus(int, QString)));
    }
}

QList<SelectAllSpinBox *> MidiTab::voiceFields() const
{
    return {ui->voice_a_bank,          ui->voice_a_bend_range, ui->voice_a_channel,    ui->voice_a_programchange,
            ui->voice_a_transpose,     ui->voice_b_bank,       ui->voice_b_bend_range, ui->voice_b_channel,
            ui->voice_b_programchange, ui->voice_b_transpose};
}

QList<QRadioButton *> MidiTab::modeButtons() const
{
    return {ui->noteModeNormal, ui->noteModeLegato,    ui->noteModeToggle,
            ui->noteModeHold,   ui->keySafetyMultiKey, ui->keySafetySingleKey};
}

// The constructor does not call this. The connections are not unique, so calling it twice without
// slotDisconnectElements stores each edit twice.
void MidiTab::slotConnectElements()
{
    for (SelectAllSpinBox *field : voiceFields()) {
        connect(field, SIGNAL(valueChanged(int)), this, SLOT(slotValueChanged()));
    }
    for (QRadioButton *button : modeButtons()) {
        connect(button, SIGNAL(toggled(bool)), this, SLOT(slotValueChanged()));
    }
}

void MidiTab::slotDisconnectElements()
{
    for (SelectAllSpinBox *field : voiceFields()) {
        disconnect(field, SIGNAL(valueChanged(int)), this, SLOT(slotValueChanged()));
    }
    for (QRadioButton *button : modeButtons()) {
        disconnect(button, SIGNAL(toggled(bool)), this, SLOT(slotValueChanged()));
    }
}

void MidiTab::slotValueChanged()
{
    // A direct call has no sender, so it only asks for the saved-state check.
    QObject *edited = sender();
    if (!edited) {
        Q_EMIT signalCheckSavedState();
        return;
    }
    QString name = edited->objectName();
    QVariant value;
    // The most derived class name picks the branch. A sender of another class stores an empty
    // QVariant under its own name.
    const QLatin1String className(edited->metaObject()->className());
    if (className == QLatin1String("SelectAllSpinBox")) {
        const int fieldValue = qobject_cast<SelectAllSpinBox *>(edited)->value();
        value = fieldValue;
        // The rows follow voice B before the channel is stored.
        if (name == QLatin1String("voice_b_channel")) {
            if (fieldValue != 0) {
                Q_EMIT signalSourceBOn(fieldValue);
            } else {
                Q_EMIT signalSourceBOff();
            }
        }
    } else if (className == QLatin1String("QRadioButton")) {
        // Both the unchecked and the checked button report; the checked one comes last.
        if (name.contains(noteModePrefix)) {
            // The suffix becomes the value: noteModeHold stores "Hold" under settings_note_mode.
            // Any button without the noteMode prefix is read as key safety.
            value = name.mid(noteModePrefix.size());
            name = QStringLiteral("settings_note_mode");
        } else {
            value = name.mid(keySafetyPrefix.size());
            name = QStringLiteral("settings_key_safety_mode");
        }
        qDebug() << value.toString();
    }
    Q_EMIT signalStoreValue(name, value, -1);
    Q_EMIT signalCheckSavedState();
}

void MidiTab::slotChangeDestMenus(int modNum, QString destination)
{
    // An out-of-range number is ignored. Every menu is still rebuilt, because one row taking or
    // freeing a limited destination changes what the others may offer.
    if (modNum >= 1 && modNum <= modlineDestinations.size()) {
        modlineDestinations[modNum - 1] = destination;
    }
    for (int row = 1; row < numModlines; ++row) {
        slotRecallDestMenus(row);
    }
}

// The second map is unused. A missing key reads as 0 for a field, and as an unknown mode for a
// radio group, which leaves the group as it is.
void MidiTab::slotRecallPreset(QVariantMap preset, QVariantMap)
{
    slotDisconnectElements();
    for (SelectAllSpinBox *field : voiceFields()) {
        field->setValue(preset.value(field->objectName()).toInt());
    }
    checkModeButton(noteModeGroup, noteModePrefix, preset.value(QStringLiteral("settings_note_mode")).toString());
    checkModeButton(keySafetyGroup, keySafetyPrefix,
                    preset.value(QStringLiteral("settings_key_safety_mode")).toString());
    slotConnectElements();

    // The rows are attached while their menus are rebuilt: a row recalled with destination
    // "Off" stores "Off" for each source it still shows otherwise.
    modlineDestinations.clear();
    for (int row = 2; row <= numModlines; ++row) {
        modlineDestinations.append(preset.value(QStringLiteral("modline%1_destination").arg(row)).toString());
    }
    for (int row = 1; row < numModlines; ++row) {
        slotRecallDestMenus(row);
    }
}

void MidiTab::slotRecallDestMenus(int modNum)
{
    // Modline 1, slot 0, has no limited menu and is rejected here.
    if (modNum < 1 || modNum >= numModlines) {
        return;
    }
    // value() gives an empty string when the list is shorter, so that row is offered "Off" plus
    // every destination still under its limit.
    const QString current = modlineDestinations.value(modNum - 1);
    QStringList menu {offText};
    for (const DestinationLimit &limit : destinationLimits) {
        // With destinations CC, CC, Off, Bend, Off, an "Off" row is offered only "Off", "Channel
        // Pressure" and "Poly Aftertouch". A row that already holds CC keeps CC in its menu.
        if (current == limit.text || modlineDestinations.count(limit.text) < limit.maxRows) {
            menu.append(limit.text);
        }
    }
    modlineRows[modNum]->slotRecallDestinations(menu, current);
}

void MidiTab::slotDisableSourceB()
{
    // QSpinBox emits valueChanged only on a real change, so a channel already at 0 ends the round
    // trip through slotValueChanged and the rows.
    ui->voice_b_channel->setValue(0);
}

void MidiTab::slotEnableSourceB(int val)
{
    // A direct call has no sender and changes nothing.
    const QObject *from = sender();
    if (!from) {
        return;
    }
    // Modline 1 only says voice B is on: an off channel gets the second MIDI channel.
    if (from->objectName().contains(QLatin1String("modline"))) {
        if (ui->voice_b_channel->value() == 0) {
            // While the elements are connected, this passes through slotValueChanged, which stores
            // channel 2 and sends signalSourceBOn(2) to the rows.
            ui->voice_b_channel->setValue(2);
        }
        return;
    }
    ui->voice_b_channel->setValue(val);
}

void MidiTab::slotTabView(int index)
{
    // Only tab index 1 counts as this tab showing.
    midiTabShowing = index == 1;
}

void MidiTab::slotRecallShowingModlines(QVariantMap preset, QVariantMap)
{
    // Rows 1 and 2 always show; the last row from 3 on with a source in use decides the rest.
    int count = minModlinesShowing;
    // If modlines 3 and 5 are in use and modline 4 is Off on both sources, the count is 5 and
    // modline 4 shows empty. A missing source key reads as empty, not "Off", so its row counts as
    // in use.
    for (int row = minModlinesShowing + 1; row <= numModlines; ++row) {
        const QString sourceA = preset.value(QStringLiteral("modline%1_source_a").arg(row)).toString();
        const QString sourceB = preset.value(QStringLiteral("modline%1_source_b").arg(row)).toString();
        if (sourceA != offText || sourceB != offText) {
            count = row;
        }
    }
    numModlinesShowing = count;
    // While another tab is current, only the count is kept and nothing is resized.
    if (midiTabShowing) {
        slotWindowHeight(count);
        Q_EMIT signalWindowHeight(count);
    }
}

void MidiTab::slotAddOrSubtractModlines()
{
    const QObject *from = sender();
    int count = numModlinesShowing;
    if (from == ui->addmodline) {
        ++count;
    } else if (from == ui->deletemodline) {
        // The bottom row is emptied before it goes out of sight.
        Q_EMIT signalDeleteModline(numModlinesShowing, 0);
        --count;
    }
    // Adding at the maximum or deleting at the minimum leaves the count as it was, yet the layout
    // and signalWindowHeight still run.
    count = qBound(minModlinesShowing, count, int(numModlines));
    slotWindowHeight(count);
    Q_EMIT signalWindowHeight(count);
}

void MidiTab::slotWindowHeight(int count)
{
    numModlinesShowing = count;
    // The height is 324 + 36 × count, so two rows give 396.
    setFixedHeight(baseHeight + rowSpacing * count);
    const int buttonsY = buttonsBaseY + rowSpacing * count;
    ui->addmodline->setGeometry(addButtonX, buttonsY, buttonSize, buttonSize);
    ui->deletemodline->setGeometry(deleteButtonX, buttonsY, buttonSize, buttonSize);
    for (int row = 1; row < numModlines; ++row) {
        // Slot row is modline row + 1, so a count of 3 shows modlines 1 to 3; slot 0 is never
        // hidden here.
        modlineRows[row]->setVisible(row < count);
    }
}

bool MidiTab::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QSpinBox *>(watched);
    // Only an emptied field is touched; a field that still has text passes the event on unchanged.
    if (field && field->text().isEmpty()) {
        const QString name = field->objectName();
        if (event->type() == QEvent::FocusOut) {
            field->setValue(emptyFieldDefault(name));
            qDebug() << "focus out" << name;
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
            field->setValue(emptyFieldDefault(name));
            qDebug() << "enter pressed" << name;
        }
    }
    // The filter never consumes the event, so the focus change and the Return key still reach the
    // field after its value is set.
    return QWidget::eventFilter(watched, event);
}
