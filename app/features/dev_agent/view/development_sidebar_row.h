#pragma once

#include "features/dev_agent/view/development_workspace_glyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

// One line of the project sidebar: an optional glyph, the text cut with an ellipsis, an
// optional trailing glyph (its tooltip the row's own when set), highlighted when selected.
class DevelopmentSidebarRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DevelopmentSidebarRow(QWidget *parent = nullptr);

    void setGlyph(std::optional<DevelopmentWorkspaceGlyphs::Glyph> glyph);
    void setTrailing(std::optional<DevelopmentWorkspaceGlyphs::Glyph> glyph);
    void setIndent(int indent);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void
    setColors(const QColor &text, const QColor &selectedBackground, const QColor &selectedText);
    void setTextFont(const QFont &font);
    void setRowHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<DevelopmentWorkspaceGlyphs::Glyph> m_glyph;
    std::optional<DevelopmentWorkspaceGlyphs::Glyph> m_trailing;
    int m_indent = 0;
    int m_height = 36;
    bool m_selected = false;
    QColor m_text;
    QColor m_selectedBackground;
    QColor m_selectedText;
    QFont m_font;
};
