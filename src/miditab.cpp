#include "miditab.h"

#include "modlines.h"

MidiTab::MidiTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("midiTab"));
    for (int i = 0; i < numModlines; ++i) {
        modlineRows[i] = new Modlines(this, i);
        modlineRows[i]->slotConnectElements();
    }
}

void MidiTab::slotConnectElements()
{
}

void MidiTab::slotRecallPreset(QVariantMap, QVariantMap)
{
}

void MidiTab::slotRecallShowingModlines(QVariantMap, QVariantMap)
{
}

void MidiTab::slotTabView(int index)
{
    midiTabShowing = index == 1;
}
