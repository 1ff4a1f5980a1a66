#ifndef COPYPASTEHANDLER_H
#define COPYPASTEHANDLER_H

#include <QObject>
#include <QVariantMap>

class PresetInterface;

// The Edit menu's preset commands: clear to the blank preset, copy, paste over the current
// preset and paste to a new preset. The clipboard is this object's own, not the system's.
class CopyPasteHandler : public QObject
{
    Q_OBJECT

public:
    CopyPasteHandler(PresetInterface *presetInterface, QObject *parent = nullptr);

    PresetInterface *presetInterface;
    // The copied preset; the main window enables the paste items once it is not empty.
    QVariantMap copiedPresetMap;

Q_SIGNALS:
    void signalUpdatePasteAvailability();
    void signalAddOrRemovePreset();
    void signalPresetMenu(int numPresets);

public Q_SLOTS:
    void slotClearPreset();
    void slotCopyPreset();
    void slotPasteNewPreset();
    void slotPastePreset();

private:
    // Whether a preset is shown (a stored one, or an empty store's); copy, paste and clear need one.
    bool hasCurrentPreset();
    // Puts the preset's values in place of the shown one's working copy, all but its name, then
    // recalls and checks it: a preset keeps its own name, which the menus and the setlist know it by.
    void replaceCurrentPreset(QVariantMap preset);
};

#endif // COPYPASTEHANDLER_H
