#include "panelmodality.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

namespace {

// The panel's widgets that Tab stops at, in the window's tab order.
QList<QWidget *> tabStops(QWidget *panel)
{
    QList<QWidget *> stops;
    for (QWidget *widget = panel->nextInFocusChain(); widget != panel; widget = widget->nextInFocusChain()) {
        if (panel->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && widget->isVisible() && !widget->focusProxy()) {
            stops.append(widget);
        }
    }
    return stops;
}

bool isInside(const QWidget *panel, const QWidget *widget)
{
    return widget && (widget == panel || panel->isAncestorOf(widget));
}

bool isTab(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isBackward(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backtab || event->modifiers() & Qt::ShiftModifier;
}

// A button moves the focus with the arrow keys, as Tab does.
bool isArrowOnButton(const QKeyEvent *event, QObject *receiver)
{
    const int key = event->key();
    return qobject_cast<QAbstractButton *>(receiver)
        && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down);
}

bool isArrowBackward(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
}

// Return, or Enter on the keypad, as a dialog takes them.
bool isAccept(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (!event->modifiers() || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter));
}

void pressIfUsable(QPushButton *button)
{
    if (button && button->isEnabled() && button->isVisible()) {
        button->click();
    }
}

} // namespace

PanelModality::PanelModality(QWidget *window, QMenuBar *menuBar, QWidget *overlay, const QList<QWidget *> &panels)
    : QObject(window)
    , window(window)
    , overlay(overlay)
{
    // The group belongs to the menu bar: it must outlive the commands it holds.
    menuCommands = new QActionGroup(menuBar);
    menuCommands->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction *title : menuBar->actions()) {
        menuCommands->addAction(title);
        if (QMenu *menu = title->menu()) {
            for (QAction *command : menu->actions()) {
                menuCommands->addAction(command);
            }
        }
    }
    for (QWidget *panel : panels) {
        this->panels.append(panel);
        panel->installEventFilter(this);
    }
    overlay->installEventFilter(this);
}

bool PanelModality::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (panels.contains(qobject_cast<QWidget *>(watched))) {
            updateHold(event->type() == QEvent::Hide);
        }
        return false;
    case QEvent::HideToParent:
        if (watched == overlay) {
            keepOverlayForPanelBelow();
        }
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return held && holdsKey(watched, static_cast<QKeyEvent *>(event));
    default:
        return false;
    }
}

QWidget *PanelModality::topmostShownPanel() const
{
    // A parent stacks its children in the order of its list: the last one is on top.
    const QObjectList stack = window->children();
    for (auto child = stack.crbegin(); child != stack.crend(); ++child) {
        auto *widget = qobject_cast<QWidget *>(*child);
        if (widget && widget->isVisible() && panels.contains(widget)) {
            return widget;
        }
    }
    return nullptr;
}

int PanelModality::shownPanelCount() const
{
    return int(std::count_if(
        panels.cbegin(), panels.cend(), [](const QPointer<QWidget> &panel) { return panel && panel->isVisible(); }));
}

void PanelModality::updateHold(bool panelClosed)
{
    const bool wasHolding = held;
    held = topmostShownPanel();
    uncovered = panelClosed ? held : nullptr;
    if (uncovered) {
        keepOverlayUnderHeldPanel();
        giveFocusToHeldPanel();
    } else if (shownPanelCount() > 1) {
        keepOverlayUnderHeldPanel();
    }
    if (bool(held) == wasHolding) {
        return;
    }
    // The keys of the whole application are looked at only while a panel is shown.
    if (held) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        // The flow that hid the overlay has closed its last panel too: the overlay goes as it meant.
        if (keptOverlayFromFlow) {
            keptOverlayFromFlow = false;
            overlay->hide();
        }
    }
    menuCommands->setEnabled(!held);
}

void PanelModality::keepOverlayForPanelBelow()
{
    // A flow closes its panel and the overlay together, in either order: a panel that stays
    // shown below keeps the overlay.
    if (held && (shownPanelCount() > 1 || uncovered == held)) {
        keepOverlayUnderHeldPanel();
        keptOverlayFromFlow = true;
        QMetaObject::invokeMethod(
            this, [this] { keptOverlayFromFlow = false; }, Qt::QueuedConnection);
    }
    uncovered = nullptr;
}

void PanelModality::keepOverlayUnderHeldPanel()
{
    overlay->stackUnder(held);
    overlay->show();
}

void PanelModality::giveFocusToHeldPanel()
{
    if (isInside(held, QApplication::focusWidget())) {
        return;
    }
    const QList<QWidget *> stops = tabStops(held);
    if (!stops.isEmpty()) {
        stops.first()->setFocus(Qt::OtherFocusReason);
    }
}

bool PanelModality::holdsKey(QObject *receiver, QKeyEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || widget->window() != window) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as the focus widget's own key: no shortcut fires.
        event->accept();
        return true;
    }
    const bool inPanel = isInside(held, widget);
    if (event->type() != QEvent::KeyPress) {
        return !inPanel;
    }
    if (isTab(event)) {
        moveFocus(!isBackward(event));
    } else if (inPanel && isArrowOnButton(event, receiver)) {
        moveFocus(!isArrowBackward(event));
    } else if (isAccept(event)) {
        pressDefaultButton();
    } else if (event->matches(QKeySequence::Cancel)) {
        pressCancelButton();
    } else {
        return !inPanel;
    }
    return true;
}

void PanelModality::moveFocus(bool forward)
{
    const QList<QWidget *> stops = tabStops(held);
    if (stops.isEmpty()) {
        return;
    }
    const int current = stops.indexOf(QApplication::focusWidget());
    int next = 0;
    if (current < 0) {
        next = forward ? 0 : stops.size() - 1;
    } else {
        next = (current + (forward ? 1 : stops.size() - 1)) % stops.size();
    }
    stops.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void PanelModality::pressDefaultButton()
{
    // As in a dialog: a focused button is the one Return presses, otherwise the default one.
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (isInside(held, focused)) {
        pressIfUsable(focused);
        return;
    }
    for (QPushButton *button : held->findChildren<QPushButton *>()) {
        if (button->isDefault()) {
            pressIfUsable(button);
            return;
        }
    }
}

void PanelModality::pressCancelButton()
{
    const QList<QPushButton *> buttons = held->findChildren<QPushButton *>();
    auto *cancel = held->findChild<QPushButton *>(QStringLiteral("cancel"));
    pressIfUsable(cancel ? cancel : buttons.size() == 1 ? buttons.first() : nullptr);
}
