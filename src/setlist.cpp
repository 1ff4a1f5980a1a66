#include "setlist.h"

#include "bundlepaths.h"
#include "jsonstorefile.h"

#include <QDebug>

Setlist::Setlist(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(745, 545);
    setlistJsonPath = bundleResourceFolder() + QStringLiteral("presets/setlist.json");
    if (!JsonStoreFile::read(setlistJsonPath, &setlistMap)) {
        qDebug() << "WARNING: Setlist JSON not found";
    }
}

void Setlist::slotRecallSetlist()
{
}

void Setlist::slotPopulateSetlistMenus(QComboBox *)
{
}

void Setlist::slotPopulateSetlistAfterDelete(QComboBox *)
{
}

void Setlist::slotCleanUpSetlist()
{
}

void Setlist::slotAutoPopulateSetlist(QComboBox *)
{
}

void Setlist::slotClearSetlist()
{
}
