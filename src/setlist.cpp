#include "setlist.h"
#include "ui_setlist.h"

#include "bundlepaths.h"
#include "jsonstorefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QStringList>
#include <QStringListModel>

namespace {

const QString emptySlotText = QStringLiteral("[EMPTY]");
const QString menuPrefix = QStringLiteral("setlistmenu");
const QString boxPrefix = QStringLiteral("enable");
// Item 0 of every refilled slot menu is "[EMPTY]".
constexpr int emptyItemIndex = 0;

// A slot widget's number, read back from its object name ("setlistmenu7", "enable7").
int slotNumber(const QObject *widget, const QString &prefix)
{
    return widget->objectName().remove(prefix).toInt();
}

QStringList itemTexts(const QComboBox *menu)
{
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i) {
        texts.append(menu->itemText(i));
    }
    return texts;
}

// What empties a checked slot: a mouse press or double-click, and the key that would
// otherwise toggle the box (the box must only ever show whether its slot holds a preset).
bool isSlotPress(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Select;
    }
    default:
        return false;
    }
}

} // namespace

Setlist::Setlist(QWidget *parent)
    : QWidget(parent)
{
    setlistWidget = new QWidget(this);
    setlistMenuItems = new QStringListModel(this);
    ui = new Ui_setlistForm;
    ui->setupUi(setlistWidget);
    setGeometry(0, 0, 745, 545);
    slotUpdateJSONPath();
    slotReadSetlist();
    slotInitComponents();
}

Setlist::~Setlist()
{
    delete ui;
}

QString Setlist::slotKey(int slot)
{
    return QString::number(slot);
}

QString Setlist::fileName()
{
    return QStringLiteral("setlist.json");
}

void Setlist::slotInitComponents()
{
    for (int slot = 0; slot < numSlots; ++slot) {
        boxOfSlot(slot)->installEventFilter(this);
        QComboBox *menu = setlistWidget->findChild<QComboBox *>(menuPrefix + QString::number(slot));
        // Every item is one line of the same font: sizing each of the ~1000 items on its own when
        // the style sheets polish the 64 menus at first show costs a third of the start-up.
        static_cast<QListView *>(menu->view())->setUniformItemSizes(true);
        attachMenu(menu);
        setlistMenus.append(menu);
    }
}

void Setlist::slotUpdateJSONPath()
{
    setlistJsonPath = bundleResourceFolder() + QStringLiteral("presets/") + fileName();
}

void Setlist::slotReadSetlist()
{
    if (!JsonStoreFile::read(setlistJsonPath, &setlistMap)) {
        qDebug() << (QFileInfo::exists(setlistJsonPath) ? "Setlist cannot be read" : "Setlist Not Found");
    }
}

void Setlist::slotRecallSetlist()
{
    for (QComboBox *menu : qAsConst(setlistMenus)) {
        detachMenu(menu);
        const QString text = setlistMap.value(slotKey(slotNumber(menu, menuPrefix))).toString();
        menu->setCurrentIndex(menu->findText(text));
        attachMenu(menu);
    }
    for (int slot = 0; slot < numSlots; ++slot) {
        boxOfSlot(slot)->setChecked(setlistMenus.at(slot)->currentIndex() > emptyItemIndex);
    }
}

void Setlist::slotMenuChanged(int)
{
    const auto *menu = qobject_cast<QComboBox *>(sender());
    if (!menu) {
        return;
    }
    boxOfSlot(slotNumber(menu, menuPrefix))->setChecked(menu->currentIndex() > emptyItemIndex);
    if (!populatingMenus) {
        slotCompileSetlist();
    }
}

void Setlist::slotCompileSetlist()
{
    setlistMap.clear();
    for (int slot = 0; slot < setlistMenus.count(); ++slot) {
        setlistMap.insert(slotKey(slot), setlistMenus.at(slot)->currentText());
    }
    slotWriteSetlist();
}

bool Setlist::slotWriteSetlist()
{
    const bool written = JsonStoreFile::write(setlistJsonPath, setlistMap);
    if (!written) {
        qDebug() << (QFileInfo::exists(setlistJsonPath) ? "Setlist cannot be written"
                                                        : "Setlist not found on write");
    }
    Q_EMIT signalSetlistDirty();
    return written;
}

void Setlist::slotCleanUpSetlist()
{
    QStringList names;
    for (QComboBox *menu : qAsConst(setlistMenus)) {
        const QString text = menu->currentText();
        if (text == emptySlotText) {
            continue;
        }
        // An unmatched slot names no preset: it is dropped, not moved.
        if (!text.isEmpty()) {
            names.append(text);
        }
        menu->setCurrentIndex(emptyItemIndex);
    }
    for (int slot = 0; slot < names.count(); ++slot) {
        selectText(setlistMenus.at(slot), names.at(slot));
    }
}

void Setlist::slotPopulateSetlistMenus(QComboBox *presetMenu)
{
    populatingMenus = true;
    // Each menu in turn loses its current item, as a cleared menu does.
    for (QComboBox *menu : qAsConst(setlistMenus)) {
        menu->setCurrentIndex(-1);
    }
    // The 64 menus share one item list instead of holding 64 copies of it. Each menu makes the
    // new list's "[EMPTY]" current, as a cleared menu does when "[EMPTY]" is appended: when the
    // shared list is reset, or at the first refill when it gives up the form's items for it.
    setlistMenuItems->setStringList(QStringList(emptySlotText) + itemTexts(presetMenu));
    for (QComboBox *menu : qAsConst(setlistMenus)) {
        menu->setModel(setlistMenuItems);
    }
    populatingMenus = false;
}

void Setlist::slotPopulateSetlistAfterDelete(QComboBox *presetMenu)
{
    const QStringList names = itemTexts(presetMenu);
    for (QComboBox *menu : qAsConst(setlistMenus)) {
        detachMenu(menu);
        const QString text = menu->currentText();
        if (text != emptySlotText && !names.contains(text)) {
            selectText(menu, emptySlotText);
        }
        attachMenu(menu);
    }
}

void Setlist::slotClearSetlist()
{
    for (QComboBox *menu : qAsConst(setlistMenus)) {
        selectText(menu, emptySlotText);
    }
}

void Setlist::slotAutoPopulateSetlist(QComboBox *presetMenu)
{
    const int count = qMin(presetMenu->count(), numSlots);
    for (int slot = 0; slot < count; ++slot) {
        selectText(setlistMenus.at(slot), presetMenu->itemText(slot));
    }
}

bool Setlist::eventFilter(QObject *watched, QEvent *event)
{
    if (!isSlotPress(event) || !watched->objectName().contains(boxPrefix)) {
        return false;
    }
    auto *box = qobject_cast<QCheckBox *>(watched);
    if (!box) {
        return false;
    }
    emptySlotOfBox(box);
    return true;
}

void Setlist::emptySlotOfBox(QCheckBox *box)
{
    if (!box->isChecked()) {
        return;
    }
    setlistMenus.at(slotNumber(box, boxPrefix))->setCurrentIndex(emptyItemIndex);
    box->setChecked(false);
}

void Setlist::attachMenu(QComboBox *menu)
{
    connect(menu, SIGNAL(currentIndexChanged(int)), this, SLOT(slotMenuChanged(int)));
}

void Setlist::detachMenu(QComboBox *menu)
{
    disconnect(menu, SIGNAL(currentIndexChanged(int)), this, SLOT(slotMenuChanged(int)));
}

QCheckBox *Setlist::boxOfSlot(int slot) const
{
    return setlistWidget->findChild<QCheckBox *>(boxPrefix + QString::number(slot));
}

void Setlist::selectText(QComboBox *menu, const QString &text)
{
    const int index = menu->findText(text);
    if (index >= 0) {
        menu->setCurrentIndex(index);
    }
}
