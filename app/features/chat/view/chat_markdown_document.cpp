#include "features/chat/view/chat_markdown_document.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// The fence a line opens or closes ("```" or "~~~" and longer), or none.
QStringView fenceOf(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && indent < 4 && line.at(indent) == u' ')
        ++indent;
    if (indent > 3 || indent >= line.size())
        return {};
    const QChar mark = line.at(indent);
    if (mark != u'`' && mark != u'~')
        return {};
    qsizetype end = indent;
    while (end < line.size() && line.at(end) == mark)
        ++end;
    return end - indent >= 3 ? line.sliced(indent, end - indent) : QStringView();
}

// A paragraph or heading at the margin: nothing that may continue or merge with what is above.
bool startsFreshBlock(QStringView line)
{
    if (line.isEmpty() || line.front().isSpace())
        return false;
    const QChar first = line.front();
    if (first == u'>' || first == u'<' || first == u'|' || first == u'[')
        return false;
    if ((first == u'-' || first == u'*' || first == u'+') &&
        (line.size() == 1 || line.at(1).isSpace()))
        return false;
    qsizetype digits = 0;
    while (digits < line.size() && digits < 10 && line.at(digits).isDigit())
        ++digits;
    if (digits > 0 && digits < line.size() && (line.at(digits) == u'.' || line.at(digits) == u')'))
        return false;
    // A line of "=" or "-" would turn the block above into a heading or a rule.
    static const QRegularExpression underline(u"^[=\\-_*\\s]+$"_s);
    return !underline.match(line.toString()).hasMatch();
}

const QRegularExpression &referenceDefinition()
{
    static const QRegularExpression pattern(u"^ {0,3}\\[[^\\]]+\\]:"_s,
                                            QRegularExpression::MultilineOption);
    return pattern;
}

} // namespace

ChatMarkdownDocument::ChatMarkdownDocument(QObject *parent) : QTextDocument(parent)
{
    setDocumentMargin(0);
    setUndoRedoEnabled(false);
}

QVariant ChatMarkdownDocument::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && m_imageLoader)
        return m_imageLoader(name);
    return {};
}

QList<qsizetype> ChatMarkdownDocument::settledBoundaries(const QString &markdown, qsizetype from)
{
    QList<qsizetype> boundaries;
    QStringView fence;
    bool previousBlank = false;
    // After a table Qt's fragments place the next block's format on the table's trailing
    // block: a table is parsed together with what follows it.
    bool afterTable = false;
    // A boundary starts a fresh line after a blank one, outside any fence: scanning can begin
    // there, so an update reads only the text after its last settled block.
    qsizetype start = from > 0 && from <= markdown.size() ? from : 0;

    const QStringView text(markdown);
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        const QStringView mark = fenceOf(line);
        if (!fence.isEmpty()) {
            if (!mark.isEmpty() && mark.front() == fence.front() && mark.size() >= fence.size() &&
                line.trimmed().size() == mark.size())
                fence = {};
            previousBlank = false;
        } else {
            // A line that has its end: the last line may still grow into something else.
            const bool complete = end < text.size();
            if (previousBlank && !afterTable && start > from && complete && startsFreshBlock(line))
                boundaries.append(start);
            if (!isBlank(line))
                afterTable = line.trimmed().startsWith(u'|');
            if (!mark.isEmpty())
                fence = mark;
            previousBlank = isBlank(line);
        }
        start = end + 1;
    }
    return boundaries;
}

bool ChatMarkdownDocument::isCodeBlock(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.hasProperty(QTextFormat::BlockCodeFence) ||
           format.hasProperty(QTextFormat::BlockCodeLanguage);
}

void ChatMarkdownDocument::styleBlocks(QTextDocument &document,
                                       const MarkdownMessageStyle &style,
                                       int firstBlock)
{
    QFont code = style.code.font();
    code.setFamilies(style.codeFontFamilies);
    code.setStyleHint(QFont::Monospace);
    const qreal padding = style.codeBlockPadding;
    QTextCursor cursor(&document);
    // One edit: the layout runs once for all the blocks, not once for each format set. Only
    // formats change inside it, so the table frames it looks at stay current.
    cursor.beginEditBlock();
    for (QTextBlock block = document.findBlockByNumber(firstBlock); block.isValid();
         block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        cursor.setPosition(block.position());
        // Table cells keep the importer's spacing.
        if (cursor.currentTable())
            continue;
        if (!isCodeBlock(block)) {
            // The importer's spacing differs between a whole parse and a part: one rule here.
            const QTextBlock next = block.next();
            const bool sameList =
                block.textList() && next.isValid() && next.textList() == block.textList();
            format.setTopMargin(0);
            format.setBottomMargin(!next.isValid() ? 0 : sameList ? 2 : style.blockSpacing);
            cursor.setBlockFormat(format);
            continue;
        }
        const bool first = !block.previous().isValid() || !isCodeBlock(block.previous());
        const bool last = !block.next().isValid() || !isCodeBlock(block.next());
        format.setLeftMargin(padding);
        format.setRightMargin(padding);
        format.setTopMargin(first ? padding + style.blockSpacing : 0);
        format.setBottomMargin(last ? padding + style.blockSpacing : 0);
        cursor.setBlockFormat(format);
        QTextCharFormat chars;
        chars.setFont(code, QTextCharFormat::FontPropertiesSpecifiedOnly);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(chars);
    }
    cursor.endEditBlock();
}

void ChatMarkdownDocument::setMessageStyle(const MarkdownMessageStyle &style)
{
    if (style == m_style && !isEmpty())
        return;
    m_style = style;
    setDefaultFont(style.paragraph.font());
    // The margins and fonts come with the parse: parse again under the new style.
    const QString text = m_source;
    m_source.clear();
    parseAll(text);
}

void ChatMarkdownDocument::setMessageText(const QString &markdown, bool streaming)
{
    if (markdown == m_source && (streaming || m_final))
        return;
    // A streamed text parses as the whole would: the final text keeps what streaming settled.
    const bool streamed = !m_final && !isEmpty();
    if (!streaming && streamed && markdown == m_source) {
        m_final = true;
        return;
    }
    if (m_wholeOnly || m_final || m_settledSource == 0 ||
        !markdown.startsWith(QStringView(m_source).first(m_settledSource))) {
        if (!streaming) {
            parseAll(markdown);
            m_final = true;
            return;
        }
        m_final = false;
        parseFrom(0, 0, markdown);
        return;
    }
    parseFrom(m_settledSource, m_settledPosition, markdown);
    m_final = !streaming;
}

void ChatMarkdownDocument::parseAll(const QString &markdown)
{
    m_source = markdown;
    m_settledSource = 0;
    m_settledPosition = 0;
    m_settledBlock = 0;
    setMarkdown(markdown, kFeatures);
    styleBlocks(*this, m_style);
}

void ChatMarkdownDocument::parseFrom(qsizetype sourceOffset, int position, const QString &markdown)
{
    if (referenceDefinition().match(markdown, sourceOffset).hasMatch())
        m_wholeOnly = true;
    if (m_wholeOnly) {
        parseAll(markdown);
        return;
    }
    const bool fresh = sourceOffset == 0 || position <= 0;
    // The removal, the parts and their styling are one edit, so the layout runs once for them,
    // not after every step. Table frames are brought up to date only when an edit ends, and
    // the styling looks at them: when the text replaced or the text added may hold a table,
    // the styling is an edit of its own.
    const bool tables = (!fresh && QStringView(m_source).sliced(m_settledSource).contains(u'|')) ||
                        QStringView(markdown).sliced(fresh ? 0 : sourceOffset).contains(u'|');
    if (fresh) {
        clear();
        setDefaultFont(m_style.paragraph.font());
        m_settledSource = 0;
        m_settledPosition = 0;
        m_settledBlock = 0;
        sourceOffset = 0;
    }
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    if (!fresh) {
        // The last settled block's separator goes too: the new block starts with clean formats.
        if (position - 1 < characterCount() - 1) {
            cursor.setPosition(position - 1);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.movePosition(QTextCursor::End);
        }
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    const int firstBlock = insertChunks(cursor, markdown, sourceOffset);
    if (tables)
        cursor.endEditBlock();
    styleBlocks(*this, m_style, firstBlock > 0 ? firstBlock - 1 : 0);
    if (!tables)
        cursor.endEditBlock();
}

int ChatMarkdownDocument::insertChunks(QTextCursor &cursor, const QString &markdown, qsizetype from)
{
    m_source = markdown;
    const QList<qsizetype> boundaries = settledBoundaries(markdown, from);
    qsizetype start = from;
    const int firstBlock = cursor.blockNumber();
    const auto insert = [this, &cursor, &markdown](qsizetype begin, qsizetype end) {
        // Parsed under this document's font: the importer sizes code from the default font.
        QTextDocument part;
        part.setDefaultFont(defaultFont());
        part.setMarkdown(markdown.sliced(begin, end - begin), kFeatures);
        const int startBlock = cursor.blockNumber();
        cursor.insertFragment(QTextDocumentFragment(&part));
        // A fragment that ends in a list leaves an empty block after it; parts go at the end.
        while (blockCount() > 1 && lastBlock().text().isEmpty() &&
               !part.lastBlock().text().isEmpty()) {
            QTextBlock before = lastBlock().previous();
            cursor.setPosition(before.position() + before.length() - 1);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        // A fence just opened parses to one empty block alone but to nothing at the end of
        // the whole text: drop it with its separator.
        if (part.blockCount() == 1 && part.begin().text().isEmpty() && blockCount() > 1 &&
            lastBlock().text().isEmpty()) {
            QTextBlock before = lastBlock().previous();
            cursor.setPosition(before.position() + before.length() - 1);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return;
        }
        // A fragment's first block takes the format of the block it lands in: give it its own.
        // Counted from the end: the fragment's blocks are the document's last ones.
        QTextCursor first(findBlockByNumber(qMax(startBlock, blockCount() - part.blockCount())));
        first.setBlockFormat(part.begin().blockFormat());
        first.setBlockCharFormat(part.begin().charFormat());
    };
    if (!boundaries.isEmpty()) {
        const qsizetype last = boundaries.constLast();
        insert(start, last);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_settledSource = last;
        m_settledPosition = cursor.position();
        m_settledBlock = cursor.blockNumber();
        start = last;
    }
    insert(start, markdown.size());
    return firstBlock;
}
