#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>

// A choice chip: a rounded label, filled with the secondary container and checked when chosen.
// Checkable: a section acts on toggled, then shows the state's choice again.
class ChoiceChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 32;
    static constexpr int kPadding = 14;

    explicit ChoiceChip(const QString &label, QWidget *parent = nullptr);

    void showChecked(bool checked);
    // An action chip (never chosen) with a leading glyph, a code point of LucideGlyphs.
    void setGlyph(char32_t glyph);
    // A choice shown as its glyph alone; the text stays its accessible name and tooltip.
    void setIconOnly(char32_t glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_glyph = 0;
    bool m_iconOnly = false;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] {
                               updateGeometry();
                               update();
                           })};
};
