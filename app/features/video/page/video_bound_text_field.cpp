#include "features/video/page/video_bound_text_field.h"

#include "features/video/page/video_text_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

VideoBoundTextField::VideoBoundTextField(const QString &name,
                                         VideoTextModel &model,
                                         int maxLines,
                                         QWidget *parent)
    : QWidget(parent), m_model(&model)
{
    m_label = new QLabel(this);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(name);
    m_field->setTabChangesFocus(true);
    const int lines = std::max(1, maxLines);
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    // The style sheet's padding and border come on top of the lines.
    m_field->setFixedHeight(lineHeight * lines + 2 * int(m_field->document()->documentMargin()) +
                            22);
    if (lines == 1) {
        m_field->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_field->setVerticalScrollBarPolicy(lines == 1 ? Qt::ScrollBarAlwaysOff
                                                   : Qt::ScrollBarAsNeeded);
    m_label->setBuddy(m_field);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_suffix = new QLabel(this);
    m_suffix->setProperty("tone", QStringLiteral("muted"));
    m_suffix->hide();
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(m_label, 1);
    labelRow->addWidget(m_suffix);
    column->addLayout(labelRow);
    column->addWidget(m_field);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && m_model)
            m_model->setText(m_field->toPlainText());
    });
    connect(&model, &VideoTextModel::changed, this, [this] { showModel(); });
    showModel();
}

void VideoBoundTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_field->setAccessibleName(label);
}

void VideoBoundTextField::setPlaceholder(const QString &placeholder)
{
    m_field->setPlaceholderText(placeholder);
}

void VideoBoundTextField::setSuffix(const QString &suffix)
{
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
}

void VideoBoundTextField::setEditingEnabled(bool enabled)
{
    m_field->setReadOnly(!enabled);
    m_field->setEnabled(enabled);
}

void VideoBoundTextField::replaceText(const QString &text)
{
    if (!m_model)
        return;
    m_model->setText(text);
    showModel();
    m_field->moveCursor(QTextCursor::End);
}

void VideoBoundTextField::showModel()
{
    if (!m_model || m_field->toPlainText() == m_model->text())
        return;
    m_showing = true;
    m_field->setPlainText(m_model->text());
    m_field->moveCursor(QTextCursor::End);
    m_showing = false;
}
