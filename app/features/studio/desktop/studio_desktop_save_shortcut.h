#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QShortcut;

// Control+S and Command+S (the Meta key) over child, repeats included. Its focus holder asks for
// the keyboard focus when first shown, so the keys work before any click.
class StudioDesktopSaveShortcut : public QWidget
{
    Q_OBJECT

public:
    StudioDesktopSaveShortcut(std::function<void()> onSave,
                              QWidget *child,
                              QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QShortcut *controlShortcut() const { return m_control; }
    QShortcut *metaShortcut() const { return m_meta; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> m_onSave;
    QWidget *m_child = nullptr;
    QShortcut *m_control = nullptr;
    QShortcut *m_meta = nullptr;
    bool m_focused = false;
};

// label, then " (⌘S)": the tooltip names the Command key in both languages.
QString studioDesktopSaveTooltip(const QString &label);
