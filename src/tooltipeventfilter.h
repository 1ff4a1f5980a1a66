#ifndef TOOLTIPEVENTFILTER_H
#define TOOLTIPEVENTFILTER_H

#include <QObject>

// Installed on every widget of the window: swallows tool-tip events while switched off.
class ToolTipEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit ToolTipEventFilter(QObject *parent = nullptr);

    bool enabled = true;

    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // TOOLTIPEVENTFILTER_H
