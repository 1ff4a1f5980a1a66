/*
 * Picks the MIDI service for new port managers: the one installed while set, else a JUCE service
 * built on first need.
 */
#include "midiservice.h"

#include "jucemidiservice.h"

namespace {
MidiService* installedService = nullptr;
}

MidiService* MidiService::system()
{
    if (installedService) {
        return installedService;
    }
    static JuceMidiService juceService;
    return &juceService;
}

void MidiService::install(MidiService* service)
{
    installedService = service;
}
