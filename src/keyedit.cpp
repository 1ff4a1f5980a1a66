#include "keyedit.h"

KeyEdit::KeyEdit(QWidget *parent, int keyIndex)
    : QWidget(parent)
    , keyIndex(keyIndex)
{
    setObjectName(QStringLiteral("key%1").arg(keyIndex + 1, 2, 10, QLatin1Char('0')));
}

void KeyEdit::slotRecallPreset(QVariantMap, QVariantMap)
{
}

void KeyEdit::slotSelectKey()
{
}
