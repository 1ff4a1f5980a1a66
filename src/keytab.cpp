#include "keytab.h"

#include "keyedit.h"

KeyTab::KeyTab(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < numKeys; ++i) {
        keyEdits[i] = new KeyEdit(this, i);
    }
}

void KeyTab::slotRecallPreset(QVariantMap, QVariantMap)
{
}
