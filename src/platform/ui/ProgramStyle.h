#pragma once

#include <QProxyStyle>

// The desktop's style, with the toolbar and menu bar extension arrows drawn
// here: the stock ones are files whose loading asks every image-format plugin
// whether it reads them, which the start would wait for as the menu bar is made.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
