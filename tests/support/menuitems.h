#ifndef MENUITEMS_H
#define MENUITEMS_H

#include <QStringList>

class QComboBox;

// The menu's item texts in order.
QStringList menuItems(const QComboBox *menu);

#endif // MENUITEMS_H
