#ifndef PANELMODALITY_H
#define PANELMODALITY_H

#include <QList>
#include <QObject>
#include <QPointer>

class QActionGroup;
class QKeyEvent;
class QMenuBar;
class QWidget;

// Makes the window's dialog panels modal for the keyboard and the menus, as the overlay makes
// them modal for the mouse. While any of the panels is shown, the topmost one holds the keyboard:
// Tab, Shift+Tab and the arrow keys on a button move among its own widgets, Return presses its
// focused or default button, Escape its cancel (or only) button, and no key or shortcut reaches
// the widgets behind it. Every menu command is disabled meanwhile; once no panel is shown each
// comes back as it would be without the panels, changes made in the meantime included.
// A panel opened above another keeps the window held: the overlay stays right beneath the
// topmost panel, and once that one closes, the panel below has the overlay, the keyboard and
// the menu hold again, until it too is closed.
class PanelModality : public QObject
{
    Q_OBJECT

public:
    // Parented to the window. The commands are those of the menu bar's menus at this point.
    PanelModality(QWidget *window, QMenuBar *menuBar, QWidget *overlay, const QList<QWidget *> &panels);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHold(bool panelClosed);
    void keepOverlayForPanelBelow();
    void keepOverlayUnderHeldPanel();
    void giveFocusToHeldPanel();
    QWidget *topmostShownPanel() const;
    int shownPanelCount() const;
    bool holdsKey(QObject *receiver, QKeyEvent *event);
    void moveFocus(bool forward);
    void pressDefaultButton();
    void pressCancelButton();

    QWidget *window = nullptr;
    QList<QPointer<QWidget>> panels;
    // Disabling the group disables every command and gives each back the state it was last set to.
    QPointer<QActionGroup> menuCommands;
    QPointer<QWidget> held;
    QPointer<QWidget> overlay;
    // The panel that a close has just left on top: the flow that closed the one above it may
    // hide the overlay next, and this one keeps it.
    QPointer<QWidget> uncovered;
    // The overlay was kept against the flow at hand, which may close the last panel next.
    bool keptOverlayFromFlow = false;
};

#endif // PANELMODALITY_H
