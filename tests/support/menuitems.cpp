/*
 * Collects a combo box's item texts into a list, index 0 first.
 */
#include "menuitems.h"

#include <QComboBox>

QStringList menuItems(const QComboBox *menu)
{
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i) {
        texts.append(menu->itemText(i));
    }
    return texts;
}
