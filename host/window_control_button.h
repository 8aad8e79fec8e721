#pragma once

#include <QAbstractButton>
#include <QColor>

class AppStrings;

// One painted window button (minimise, maximise or close) of the frameless window.
class WindowControlButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Minimize, Maximize, Restore, Close };

    struct Style
    {
        QColor glyph;
        QColor hover;
        QColor closeHover; // the close button warns on hover
        QColor closeGlyph;

        static Style forDark(bool dark);
    };

    WindowControlButton(Kind kind, QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    // The language of the button's name and tooltip; English until set.
    void setStrings(const AppStrings &strings);
    void setStyle(const Style &style);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    const AppStrings *m_strings = nullptr;
    Style m_style = Style::forDark(false);
    bool m_hovered = false;
};
