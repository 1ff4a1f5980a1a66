#include "settings.h"

Settings::Settings(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Settings"));
    setFixedSize(745, 220);
}

void Settings::slotRecallPreset(QVariantMap, QVariantMap)
{
}
