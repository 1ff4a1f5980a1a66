#include "modlines.h"

Modlines::Modlines(QWidget *parent, int index)
    : QWidget(parent)
    , modlineInstance(index)
{
    setObjectName(QStringLiteral("modline%1").arg(index + 1));
}

void Modlines::slotConnectElements()
{
}

void Modlines::slotRecallPreset(QVariantMap, QVariantMap)
{
}

void Modlines::slotHideModline(int, int)
{
}
