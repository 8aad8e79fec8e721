#pragma once

#include "features/chat/voice/voice_glyphs.h"

#include <QAbstractButton>

// A 56 by 56 round action with its label as tooltip and accessible name: error-coloured when
// destructive, highlighted when selected.
class VoiceCircleButton : public QAbstractButton
{
public:
    static constexpr int kDiameter = 56;

    explicit VoiceCircleButton(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setGlyph(VoiceGlyphs::Glyph glyph);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setDestructive(bool destructive);

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VoiceGlyphs::Glyph m_glyph = VoiceGlyphs::Glyph::microphone;
    bool m_selected = false;
    bool m_destructive = false;
};
