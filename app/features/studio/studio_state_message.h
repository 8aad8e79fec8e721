#pragma once

#include <QWidget>

#include <functional>

// A centred full-page state of the studio home: an icon, a message and one filled button.
// The login-required view ("studio-login-required") and the error view ("studio-error-state").
class StudioStateMessage : public QWidget
{
    Q_OBJECT

public:
    StudioStateMessage(QString objectName,
                       char32_t glyph,
                       QString message,
                       bool titleStyle,
                       QString buttonLabel,
                       std::function<void()> action,
                       QWidget *parent = nullptr);
};
