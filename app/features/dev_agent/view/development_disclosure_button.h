#pragma once

#include "features/dev_agent/view/development_workspace_glyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

// A flat text button of the run details with an 18 px glyph before or after its one-line text,
// cut with an ellipsis. Screen readers get a button they can press, marked expanded or
// collapsed when it opens something.
class DevelopmentDisclosureButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kGlyphSize = 18;
    static constexpr int kGap = 6;

    enum class GlyphPlace { before, after };

    explicit DevelopmentDisclosureButton(QWidget *parent = nullptr);

    void setGlyph(DevelopmentWorkspaceGlyphs::Glyph glyph, GlyphPlace place);
    void setColor(const QColor &color);
    void setTextFont(const QFont &font);
    void setMinimumRowHeight(int height);
    // None: the button opens nothing and is marked neither way.
    void setExpandedState(std::optional<bool> expanded);
    std::optional<bool> expandedState() const { return m_expanded; }
    // A plain line: no pointer, no focus, read as text rather than a button.
    void setPlain(bool plain);
    bool isPlain() const { return m_plain; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DevelopmentWorkspaceGlyphs::Glyph m_glyph = DevelopmentWorkspaceGlyphs::Glyph::chevronRight;
    GlyphPlace m_place = GlyphPlace::after;
    QColor m_color;
    QFont m_font;
    int m_minimumHeight = 0;
    std::optional<bool> m_expanded;
    bool m_plain = false;
};
