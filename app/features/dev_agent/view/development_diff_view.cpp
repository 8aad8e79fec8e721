#include "features/dev_agent/view/development_diff_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

// The monospace face at the size of font.
QFont monospaceLike(const QFont &font)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pixelSize() > 0)
        mono.setPixelSize(font.pixelSize());
    else if (font.pointSizeF() > 0)
        mono.setPointSizeF(font.pointSizeF());
    return mono;
}

} // namespace

DevelopmentDiffView::DevelopmentDiffView(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(u"ai-development-diff"_s);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
}

void DevelopmentDiffView::setReview(std::shared_ptr<DevelopmentReview> review)
{
    if (m_review == review)
        return;
    m_review = std::move(review);
    rebuild();
}

int DevelopmentDiffView::entryCount() const
{
    return m_review ? document()->blockCount() : 0;
}

QString DevelopmentDiffView::entryText(int entry) const
{
    return document()->findBlockByNumber(entry).text();
}

void DevelopmentDiffView::rebuild()
{
    if (!m_review) {
        clear();
        m_files = 0;
        return;
    }
    const int scroll = verticalScrollBar()->value();
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    QStringList entries;
    const QList<DevelopmentFileChange> &changes = m_review->changes();
    for (const DevelopmentFileChange &change : changes) {
        if (change.added)
            entries.append(change.path + u"  +"_s + QString::number(*change.added) + u"  \u2212"_s +
                           QString::number(change.removed.value_or(0)));
        else
            entries.append(change.path + u"  "_s + texts.binaryFile());
    }
    m_files = int(changes.size());
    entries.append(texts.reviewGitDiff());
    const QStringList lines = m_review->diff().split(u'\n');
    for (const QString &line : lines)
        entries.append(line.isEmpty() ? u" "_s : line);
    // One block per entry: the document lays blocks out only as they come into view.
    setPlainText(entries.join(u'\n'));
    applyFonts();
    verticalScrollBar()->setValue(scroll);
}

void DevelopmentDiffView::applyFonts()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    setFont(monospaceLike(theme.textTheme.bodySmall.font()));
    if (!m_review)
        return;
    // The file entries in the body face, the heading in the large label face.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    QTextCharFormat body;
    body.setFont(theme.textTheme.bodyMedium.font());
    // One selection over every file entry: one format change, not one per file.
    if (m_files > 0) {
        const QTextBlock last = document()->findBlockByNumber(m_files - 1);
        cursor.setPosition(0);
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(body);
    }
    const QTextBlock heading = document()->findBlockByNumber(m_files);
    QTextCharFormat label;
    label.setFont(theme.textTheme.labelLarge.font());
    cursor.setPosition(heading.position());
    cursor.setPosition(heading.position() + heading.length() - 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(label);
    cursor.endEditBlock();
}
